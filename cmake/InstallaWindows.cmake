# The install rules of the Windows program, for app/CMakeLists.txt (where the target offertix
# is made) and for the test of the installer, which builds stand-ins with mingw-w64. `cmake
# --install` makes one folder that runs on a machine without Qt or a compiler: the program and
# its importer, the Qt libraries and plugins windeployqt finds they need (the platform plugin,
# the SQLite driver; in a cross build with mingw-w64, what the import tables name), the compiler's runtime, and the fonts the windows fall back to (in
# fonts\, loaded at start). The executable carries the icon of OFFERTIX_ICONA_WINDOWS
# (packaging/windows.cmake) when there is one.
if(EXISTS "${OFFERTIX_ICONA_WINDOWS}")
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/offertix.rc
       CONTENT "IDI_ICON1 ICON \"@OFFERTIX_ICONA_WINDOWS@\"\n" @ONLY)
  target_sources(offertix PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/offertix.rc)
endif()
install(TARGETS offertix RUNTIME DESTINATION .)
# Quoted one by one, so that each stays one argument whatever the prefix holds.
set(programmi "\"\${CMAKE_INSTALL_PREFIX}/offertix.exe\"")
if(TARGET offertix-import)
  install(TARGETS offertix-import RUNTIME DESTINATION .)
  string(APPEND programmi " \"\${CMAKE_INSTALL_PREFIX}/offertix-import.exe\"")
endif()
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
include(InstallRequiredSystemLibraries)
get_target_property(qmake Qt6::qmake IMPORTED_LOCATION)
get_filename_component(qt_bin "${qmake}" DIRECTORY)
find_program(OFFERTIX_WINDEPLOYQT windeployqt HINTS "${qt_bin}" NO_DEFAULT_PATH)
if(OFFERTIX_WINDEPLOYQT)
  # The runtime comes from InstallRequiredSystemLibraries; no software OpenGL or Direct3D
  # compiler (the program draws plain widgets); Qt's own translations are not used.
  install(CODE "
    execute_process(
      COMMAND \"${OFFERTIX_WINDEPLOYQT}\" --no-translations --no-compiler-runtime --no-opengl-sw
              --no-system-d3d-compiler --dir \"\${CMAKE_INSTALL_PREFIX}\" ${programmi}
      COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS \"\${CMAKE_INSTALL_PREFIX}/sqldrivers/qsqlite.dll\")
      message(FATAL_ERROR \"windeployqt left out the SQLite driver (sqldrivers/qsqlite.dll)\")
    endif()")
elseif(CMAKE_CROSSCOMPILING AND MINGW)
  # A cross build with mingw-w64, where windeployqt does not run: the DLLs from the import
  # tables (cmake/DipendenzeWindows.cmake), looked for in Qt's and the libraries' folders and
  # in the compiler's runtime folders. The plugins and the libraries loaded by name appear in
  # no import table, so they are named here.
  find_program(OFFERTIX_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
  # Qt's own prefix (qmake is the host's there: Qt's host tools are Debian's).
  set(qt_prefisso "${QT6_INSTALL_PREFIX}")
  set(qt_bin "${qt_prefisso}/${QT6_INSTALL_BINS}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(runtime_gcc "${libgcc}" DIRECTORY)
  set(cerca "${qt_bin}" "${runtime_gcc}" /usr/x86_64-w64-mingw32/lib /usr/x86_64-w64-mingw32/bin)
  set(plugin platforms/qwindows.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlite.dll
      imageformats/qjpeg.dll)
  if(EXISTS "${qt_prefisso}/plugins/sqldrivers/qsqlpsql.dll")
    list(APPEND plugin sqldrivers/qsqlpsql.dll)
  endif()
  # The register on a server and the XLSX export load their library at first use.
  set(caricate libpq.dll xlsxwriter.dll minizip.dll)
  install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -DCARTELLA=\${CMAKE_INSTALL_PREFIX}
        \"-DOBJDUMP=${OFFERTIX_OBJDUMP}\" \"-DCERCA=${cerca}\" \"-DPLUGIN=${plugin}\"
        \"-DCARICATE=${caricate}\" \"-DQT_PLUGIN=${qt_prefisso}/plugins\"
        -P \"${CMAKE_CURRENT_LIST_DIR}/DipendenzeWindows.cmake\"
      COMMAND_ERROR_IS_FATAL ANY)")
else()
  message(FATAL_ERROR "windeployqt not found beside ${qmake}")
endif()
# The licence, readable with Notepad.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../packaging/copyright DESTINATION . RENAME copyright.txt)
set(OFFERTIX_CARATTERI "" CACHE PATH "A folder of .ttf fonts to ship in fonts\\ (Liberation Sans)")
set(caratteri "")
if(OFFERTIX_CARATTERI)
  file(TO_CMAKE_PATH "${OFFERTIX_CARATTERI}" cartella_caratteri) # C:\... as given on Windows
  file(GLOB caratteri "${cartella_caratteri}/*.ttf")
endif()
if(caratteri)
  install(FILES ${caratteri} DESTINATION fonts)
else()
  message(WARNING "No fonts in OFFERTIX_CARATTERI: the installed program relies on the system's")
endif()

# Qt's own words in Italian (the file, print and message dialogs, the fields' context menus), in
# translations\ beside the program, where app/traduzioniqt.cpp looks first. The .qm files do not
# depend on the platform: a cross build takes Debian's (qt6-translations-l10n), a Qt for Windows
# has them in its own translations folder. qtbase_it.qm holds every text of the modules the
# program uses and pulls in no other catalogue (qt_it.qm is only a list naming it and Qt
# Multimedia's).
set(traduzioni_qt "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}")
if(NOT EXISTS "${traduzioni_qt}/qtbase_it.qm")
  set(traduzioni_qt /usr/share/qt6/translations)
endif()
set(OFFERTIX_TRADUZIONI_QT "${traduzioni_qt}" CACHE PATH "The folder of Qt's .qm files (qtbase_it.qm)")
set(OFFERTIX_QM_WINDOWS "" CACHE INTERNAL "Qt's translations the Windows program carries")
if(EXISTS "${OFFERTIX_TRADUZIONI_QT}/qtbase_it.qm")
  set(OFFERTIX_QM_WINDOWS "${OFFERTIX_TRADUZIONI_QT}/qtbase_it.qm" CACHE INTERNAL "")
  install(FILES ${OFFERTIX_QM_WINDOWS} DESTINATION translations)
else()
  message(WARNING "No qtbase_it.qm in OFFERTIX_TRADUZIONI_QT (${OFFERTIX_TRADUZIONI_QT}): Qt's "
                  "dialogs stay English (Debian's qt6-translations-l10n has it)")
endif()
