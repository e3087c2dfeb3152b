offertix_add_test(test_sedearchivio ${CMAKE_CURRENT_LIST_DIR}/test_sedearchivio.cpp LIBS mainwindow)
offertix_add_test(test_rigacomando ${CMAKE_CURRENT_LIST_DIR}/test_rigacomando.cpp LIBS mainwindow)
offertix_add_test(test_frminformazioni ${CMAKE_CURRENT_LIST_DIR}/test_frminformazioni.cpp LIBS mainwindow)
