# Where the file dialogs start.
offertix_add_test(test_cartelle ${CMAKE_CURRENT_LIST_DIR}/test_cartelle.cpp LIBS ui)
