# offertix_add_test(NAME source... LIBS lib...)
# One Qt Test executable per tested class. Windows run headless and the
# locale is fixed, so a test decides its own number format with QLocale.
function(offertix_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE testsupport Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  # The headless screen is as large as the Xvfb screen the windows are looked at on (the
  # default 800 x 600 is smaller than the machining sheet), so placing a window on it is tested.
  set(ambiente "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/cmake/schermo.json" LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= TZ=UTC)
  if(OFFERTIX_SANITIZERS)
    # Reports go to files, so that one from a program a test starts is seen as well: the
    # test-asan run fails on any file there. A report ends the process that has it.
    set(rapporti ${CMAKE_BINARY_DIR}/sanitizer)
    file(MAKE_DIRECTORY ${rapporti})
    list(APPEND ambiente
      "ASAN_OPTIONS=log_path=${rapporti}/asan:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
      "UBSAN_OPTIONS=log_path=${rapporti}/ubsan:print_stacktrace=1:halt_on_error=1")
  endif()
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    # wine keeps a QT_ variable of the host from its programs; WINEQT_... reaches them as QT_...
    list(TRANSFORM ambiente REPLACE "^QT_" "WINEQT_")
    list(APPEND ambiente ${OFFERTIX_AMBIENTE_WINE})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ambiente}" TIMEOUT 300)
endfunction()

# A Windows build tried on Linux: each test runs under CMAKE_CROSSCOMPILING_EMULATOR (wine64) on
# the build's own wine prefix, which finds Qt, the libraries and the compiler's runtime through
# WINEPATH: all in the bin folder of OFFERTIX_PREFISSO_WINDOWS (scripts/windows-librerie.sh).
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(OFFERTIX_PREFISSO_WINDOWS "" CACHE PATH "The prefix of the Windows Qt and libraries")
  # Qt's offscreen platform on Windows reads fonts from one folder (QT_QPA_FONTDIR), not from
  # the system: the fonts the Linux runs draw with, Liberation and DejaVu, gathered in one.
  file(GLOB caratteri /usr/share/fonts/truetype/liberation2/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf)
  file(COPY ${caratteri} DESTINATION ${CMAKE_BINARY_DIR}/caratteri-prova)
  set(OFFERTIX_AMBIENTE_WINE "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" WINEDEBUG=-all
    "WINEQT_QPA_FONTDIR=${CMAKE_BINARY_DIR}/caratteri-prova"
    "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=" "WINEPATH=Z:${OFFERTIX_PREFISSO_WINDOWS}/bin")
endif()

# offertix_add_server_test(TEST)
# TEST's executable run once more against the throw-away PostgreSQL server that
# scripts/postgres-prova.sh makes around CTest (scripts/offertix.sh test does): the same cases
# on the server's store, as TEST_server with the label "server". Without a server named in
# OFFERTIX_PROVA_PG it fails, so that a suite run without one cannot look green.
# The throw-away server is made by a shell script for Linux: elsewhere (the Windows runner) the
# server runs are not registered.
function(offertix_add_server_test name)
  if(WIN32)
    return()
  endif()
  add_test(NAME ${name}_server COMMAND ${name})
  get_test_property(${name} ENVIRONMENT ambiente)
  list(APPEND ambiente OFFERTIX_PROVA_ARCHIVIO=server OFFERTIX_SERVER_RICHIESTO=1)
  get_test_property(${name} LABELS etichette)
  if(NOT etichette)
    set(etichette "")
  endif()
  list(APPEND etichette server)
  set_tests_properties(${name}_server PROPERTIES ENVIRONMENT "${ambiente}" TIMEOUT 300 LABELS "${etichette}")
endfunction()
