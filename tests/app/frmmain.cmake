offertix_add_test(test_frmmain ${CMAKE_CURRENT_LIST_DIR}/test_frmmain.cpp LIBS mainwindow)
