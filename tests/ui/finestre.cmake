offertix_add_test(test_finestre ${CMAKE_CURRENT_LIST_DIR}/test_finestre.cpp LIBS bancofinestre)
# The keyboard in every window: mnemonics that do not clash, Escape, Shift+F10, the first field.
offertix_add_test(test_tastiera ${CMAKE_CURRENT_LIST_DIR}/test_tastiera.cpp
  LIBS mainwindow sheets summary params quote history register)
