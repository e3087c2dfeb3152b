offertix_add_test(test_motivosistema ${CMAKE_CURRENT_LIST_DIR}/test_motivosistema.cpp LIBS core)
