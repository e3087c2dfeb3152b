# When a rate changes: the listing of the models it moves, their re-pricing, the rate history.
offertix_add_test(test_effettotariffe ${CMAKE_CURRENT_LIST_DIR}/test_effettotariffe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../history/preventivoprova.h LIBS rates params sheets summary history)
target_compile_definitions(test_effettotariffe PRIVATE
  OFFERTIX_LETTORE="${CMAKE_CURRENT_LIST_DIR}/../register/leggi_esportazione.py")
# The same cases once more on a PostgreSQL server's register.
offertix_add_server_test(test_effettotariffe)
