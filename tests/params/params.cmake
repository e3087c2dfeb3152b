offertix_add_test(test_frmparametri ${CMAKE_CURRENT_LIST_DIR}/test_frmparametri.cpp LIBS params)
offertix_add_test(test_gestoreparametri ${CMAKE_CURRENT_LIST_DIR}/test_gestoreparametri.cpp LIBS params)
