offertix_add_test(test_archivioregistro ${CMAKE_CURRENT_LIST_DIR}/test_archivioregistro.cpp LIBS store)
