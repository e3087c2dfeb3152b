# What of the Windows build can be checked on Linux.
if(WIN32)
  return()
endif()

# The installer's settings through CPack and Debian's makensis, and the installer run under
# wine64 (nsis and wine64 come with the set-up script; a missing one fails the test).
add_test(NAME test_installatorewindows
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installatore.sh ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND}
          ${CMAKE_CPACK_COMMAND})
set_tests_properties(test_installatorewindows PROPERTIES TIMEOUT 900)

# The program's Windows-only code (the Solid Edge adapter, the Windows branches of main.cpp)
# compiled with mingw-w64 against this machine's Qt headers, for syntax and types; the Qt-free
# Solid Edge chain is cross-compiled, linked and run in tests/cad/solidedge.cmake. Linking the
# program for Windows needs a Qt built for Windows, which Debian does not have.
find_program(OFFERTIX_MINGW_CXX NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-win32)
# Each file with the include folders and definitions of the target it belongs to, its libraries' included, but
# the host's own system folder, which would put glibc's headers before mingw-w64's.
# The print module's loader and the module itself are compiled into the Windows program.
foreach(voce "cad/automazionesolidedge.cpp:cad" "app/main.cpp:offertix" "quote/caricastampa.cpp:quote"
    "quote/modulostampa.cpp:offertix-stampa")
  string(REPLACE ":" ";" voce "${voce}")
  list(GET voce 0 sorgente)
  list(GET voce 1 bersaglio)
  get_filename_component(nome ${sorgente} NAME_WE)
  if(OFFERTIX_MINGW_CXX)
    # The host's Qt headers declare Linux exports, which mingw-w64 would note on every class.
    add_test(NAME test_windows_${nome}
      COMMAND ${OFFERTIX_MINGW_CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-attributes
              "-I$<JOIN:$<FILTER:$<TARGET_PROPERTY:${bersaglio},INCLUDE_DIRECTORIES>,EXCLUDE,^/usr/include/?$>,;-I>"
              "$<$<BOOL:$<TARGET_PROPERTY:${bersaglio},COMPILE_DEFINITIONS>>:-D$<JOIN:$<TARGET_PROPERTY:${bersaglio},COMPILE_DEFINITIONS>,;-D>>"
              ${PROJECT_SOURCE_DIR}/${sorgente}
      COMMAND_EXPAND_LISTS)
  else()
    add_test(NAME test_windows_${nome}
      COMMAND ${CMAKE_COMMAND} -E echo "x86_64-w64-mingw32-g++ is missing (g++-mingw-w64-x86-64)")
    set_tests_properties(test_windows_${nome} PROPERTIES WILL_FAIL ON)
  endif()
endforeach()

# The build recipe's presets parse and offer Windows at every step.
add_test(NAME test_presetwindows
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/preset.sh ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND})
