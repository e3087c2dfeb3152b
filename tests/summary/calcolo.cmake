offertix_add_test(test_riepilogo ${CMAKE_CURRENT_LIST_DIR}/test_riepilogo.cpp LIBS summary)
offertix_add_test(test_frmcalcolo ${CMAKE_CURRENT_LIST_DIR}/test_frmcalcolo.cpp LIBS summary mainwindow)
