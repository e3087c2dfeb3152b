offertix_add_test(test_lettorejet ${CMAKE_CURRENT_LIST_DIR}/test_lettorejet.cpp LIBS lettorejet generatorejet)
