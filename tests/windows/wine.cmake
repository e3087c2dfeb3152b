# The Windows build's tests under wine (scripts/windows.sh test): those that cannot pass there,
# left out with their reason (docs/windows.md lists them). Each is still built, and runs on a
# real Windows. Read after every other list, so that every test exists by now.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()

set(fuori_wine
  # The reader of the written file is a Linux program (poppler-utils, python3 with openpyxl):
  # wine starts it, but its output does not reach the Windows process through QProcess's pipes.
  test_documentoofferta test_frmofferta test_esportazione test_distintacalcolo
  # The locations of a Linux installation (~/.local/share, $HOME, write permissions): the Windows
  # ones (%APPDATA%) are the installer test's (tests/windows/programma.sh).
  test_sedearchivio
  # The library that is not the one asked for is named as Linux names it (libsqlite3.so.0).
  test_clientepg test_scrittoreexcel
  # The four programs of the Linux package: offertix-import and offertix-parte are not built for
  # Windows (no libmdb, no Open CASCADE there).
  test_programmi
  # The folders of a Linux home ($HOME/Documents, $HOME/Pictures); Windows' known folders are
  # the shell's, which the test's wine prefix does not lay out as the test expects.
  test_cartelle)
foreach(prova ${fuori_wine})
  if(TEST ${prova})
    set_tests_properties(${prova} PROPERTIES DISABLED ON)
  endif()
endforeach()

# The texts of the windows on the screen, control by control, for the installer's pages.
add_executable(testifinestre ${CMAKE_CURRENT_LIST_DIR}/testifinestre.cpp)
target_link_options(testifinestre PRIVATE -municode -static)
# The real program through its real installer, on the X display the run gives (scripts/windows.sh
# starts an Xvfb), in an Italian session: the installer's pages read back in Italian, installed,
# started, its main window seen and kept as a screenshot, its register found, a sheet opened, a
# whole quote exported as a PDF and read back, uninstalled leaving the register.
add_test(NAME test_programmawindows
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/programma.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
          ${CMAKE_BINARY_DIR}/windows-principale.png $<TARGET_FILE:testifinestre>)
set_tests_properties(test_programmawindows PROPERTIES TIMEOUT 600 RUN_SERIAL ON)
