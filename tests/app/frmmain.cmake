offertix_add_test(test_frmmain ${CMAKE_CURRENT_LIST_DIR}/test_frmmain.cpp LIBS mainwindow)
# The program's style against the platform's own.
offertix_add_test(test_stile ${CMAKE_CURRENT_LIST_DIR}/test_stile.cpp LIBS mainwindow)
# Qt's own dialogs in the session's language (qt6-translations-l10n).
offertix_add_test(test_traduzioniqt ${CMAKE_CURRENT_LIST_DIR}/test_traduzioniqt.cpp LIBS mainwindow)
# The Windows program finds Qt's translations in translations\ beside it: the test gets the same
# files the installer ships, beside itself.
if(WIN32 AND OFFERTIX_QM_WINDOWS)
  add_custom_command(TARGET test_traduzioniqt POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:test_traduzioniqt>/translations
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OFFERTIX_QM_WINDOWS}
            $<TARGET_FILE_DIR:test_traduzioniqt>/translations/
    VERBATIM)
endif()
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # The session's language reaches a program under wine as the Windows user's locale, which wine
  # takes from the host's locale variables when the program starts.
  set_property(TEST test_traduzioniqt APPEND PROPERTY ENVIRONMENT LC_ALL=it_IT.UTF-8 LANG=it_IT.UTF-8)
endif()
