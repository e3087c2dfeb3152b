offertix_add_test(test_calcololavorazioni ${CMAKE_CURRENT_LIST_DIR}/test_calcololavorazioni.cpp LIBS sheets)
offertix_add_test(test_frmlavorazioni ${CMAKE_CURRENT_LIST_DIR}/test_frmlavorazioni.cpp LIBS sheets)
