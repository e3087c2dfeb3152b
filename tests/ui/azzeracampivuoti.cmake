offertix_add_test(test_azzeracampivuoti ${CMAKE_CURRENT_LIST_DIR}/test_azzeracampivuoti.cpp LIBS ui)
