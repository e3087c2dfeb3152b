offertix_add_test(test_preventivo ${CMAKE_CURRENT_LIST_DIR}/test_preventivo.cpp LIBS mainwindow sheets summary)
