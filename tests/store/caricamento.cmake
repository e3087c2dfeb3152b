offertix_add_test(test_caricamento ${CMAKE_CURRENT_LIST_DIR}/test_caricamento.cpp LIBS store)
