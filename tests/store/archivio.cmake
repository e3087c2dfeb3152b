offertix_add_test(test_archivio ${CMAKE_CURRENT_LIST_DIR}/test_archivio.cpp LIBS store)
offertix_add_server_test(test_archivio)
