offertix_add_test(test_letturecad ${CMAKE_CURRENT_LIST_DIR}/test_letturecad.cpp LIBS cad)
offertix_add_test(test_attesa ${CMAKE_CURRENT_LIST_DIR}/test_attesa.cpp LIBS cad Qt6::Widgets)
