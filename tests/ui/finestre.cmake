offertix_add_test(test_finestre ${CMAKE_CURRENT_LIST_DIR}/test_finestre.cpp LIBS bancofinestre)
