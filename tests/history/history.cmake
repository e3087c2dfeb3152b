# Revisions: the store's tables and their arithmetic, the windows of a model's history.
offertix_add_test(test_revisioni ${CMAKE_CURRENT_LIST_DIR}/test_revisioni.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preventivoprova.h LIBS history sheets summary)
offertix_add_test(test_frmrevisioni ${CMAKE_CURRENT_LIST_DIR}/test_frmrevisioni.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preventivoprova.h LIBS history register sheets summary)
# The same cases once more on a PostgreSQL server's register.
offertix_add_server_test(test_revisioni)
offertix_add_server_test(test_frmrevisioni)
offertix_add_test(test_spiegazione ${CMAKE_CURRENT_LIST_DIR}/test_spiegazione.cpp LIBS history sheets summary)
# A revision's calculation sheet in PDF, read back with poppler-utils.
offertix_add_test(test_distintacalcolo ${CMAKE_CURRENT_LIST_DIR}/test_distintacalcolo.cpp LIBS history register sheets summary)
