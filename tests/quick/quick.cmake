offertix_add_test(test_preventivorapido ${CMAKE_CURRENT_LIST_DIR}/test_preventivorapido.cpp
  ${CMAKE_CURRENT_LIST_DIR}/misuratorefinto.h LIBS quick mainwindow sheets summary)
offertix_add_test(test_frmregolepreventivorapido ${CMAKE_CURRENT_LIST_DIR}/test_frmregolepreventivorapido.cpp
  LIBS quick)
offertix_add_server_test(test_preventivorapido)
offertix_add_server_test(test_frmregolepreventivorapido)
