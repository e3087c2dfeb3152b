offertix_add_test(test_filoaccanto ${CMAKE_CURRENT_LIST_DIR}/test_filoaccanto.cpp LIBS core)
