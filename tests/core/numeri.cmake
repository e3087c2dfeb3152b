offertix_add_test(test_numeri ${CMAKE_CURRENT_LIST_DIR}/test_numeri.cpp LIBS core)
