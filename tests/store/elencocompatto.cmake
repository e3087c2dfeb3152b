offertix_add_test(test_elencocompatto ${CMAKE_CURRENT_LIST_DIR}/test_elencocompatto.cpp LIBS store)
