offertix_add_test(test_calcolocosti ${CMAKE_CURRENT_LIST_DIR}/test_calcolocosti.cpp LIBS sheets)
offertix_add_test(test_frmcosti ${CMAKE_CURRENT_LIST_DIR}/test_frmcosti.cpp LIBS sheets)
