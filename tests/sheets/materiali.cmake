offertix_add_test(test_calcolomateriali ${CMAKE_CURRENT_LIST_DIR}/test_calcolomateriali.cpp LIBS sheets)
offertix_add_test(test_frmmateriali ${CMAKE_CURRENT_LIST_DIR}/test_frmmateriali.cpp LIBS sheets)
