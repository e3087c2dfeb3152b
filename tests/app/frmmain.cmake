offertix_add_test(test_frmmain ${CMAKE_CURRENT_LIST_DIR}/test_frmmain.cpp LIBS mainwindow)
# The program's style against the platform's own.
offertix_add_test(test_stile ${CMAKE_CURRENT_LIST_DIR}/test_stile.cpp LIBS mainwindow)
# Qt's own dialogs in the session's language (qt6-translations-l10n).
offertix_add_test(test_traduzioniqt ${CMAKE_CURRENT_LIST_DIR}/test_traduzioniqt.cpp LIBS mainwindow)
