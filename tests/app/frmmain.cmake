offertix_add_test(test_frmmain ${CMAKE_CURRENT_LIST_DIR}/test_frmmain.cpp LIBS mainwindow)
# The program's style against the platform's own.
offertix_add_test(test_stile ${CMAKE_CURRENT_LIST_DIR}/test_stile.cpp LIBS mainwindow)
