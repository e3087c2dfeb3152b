# The Solid Edge chain on a host that is not Windows: cross-compiled with Debian's mingw-w64
# into provasolidedge.exe, with the stand-in server serverfinto.exe (both in solidedge/), and
# run under wine64 by solidedge/prova.sh. The programs are built when the cross compiler is
# there (ON requires it, OFF never builds them); the test is registered either way and skips
# itself when they or wine are missing.
set(OFFERTIX_PROVA_SOLIDEDGE AUTO CACHE STRING "Cross-compile the Solid Edge test programs (AUTO, ON, OFF)")
set_property(CACHE OFFERTIX_PROVA_SOLIDEDGE PROPERTY STRINGS AUTO ON OFF)

if(WIN32 OR NOT BUILD_TESTING)
  return()
endif()

set(solidedge_catena_dir ${PROJECT_SOURCE_DIR}/cad/solidedge)
set(solidedge_sorgenti ${CMAKE_CURRENT_LIST_DIR}/solidedge)
set(solidedge_uscita ${CMAKE_CURRENT_BINARY_DIR}/solidedge)
set(solidedge_cliente ${solidedge_uscita}/provasolidedge.exe)
set(solidedge_server ${solidedge_uscita}/serverfinto.exe)

if(NOT OFFERTIX_PROVA_SOLIDEDGE STREQUAL "OFF")
  find_program(OFFERTIX_MINGW_CXX NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-win32)
  if(NOT OFFERTIX_MINGW_CXX AND OFFERTIX_PROVA_SOLIDEDGE STREQUAL "ON")
    message(FATAL_ERROR "OFFERTIX_PROVA_SOLIDEDGE is ON but x86_64-w64-mingw32-g++ is missing "
                        "(Debian package g++-mingw-w64-x86-64)")
  endif()
endif()

if(OFFERTIX_MINGW_CXX AND NOT OFFERTIX_PROVA_SOLIDEDGE STREQUAL "OFF")
  # Static, so that wine needs no MinGW runtime DLL beside the programs.
  set(solidedge_opzioni -std=c++20 -O2 -Wall -Wextra -static -I${PROJECT_SOURCE_DIR})
  set(solidedge_librerie -lole32 -loleaut32 -luuid)
  set(solidedge_catena
    ${solidedge_catena_dir}/catenasolidedge.cpp ${solidedge_catena_dir}/filtromessaggi.cpp)
  set(solidedge_intestazioni
    ${solidedge_catena_dir}/catenasolidedge.h ${solidedge_catena_dir}/filtromessaggi.h)
  add_custom_command(OUTPUT ${solidedge_cliente}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${solidedge_uscita}
    COMMAND ${OFFERTIX_MINGW_CXX} ${solidedge_opzioni} -I${solidedge_catena_dir} -o ${solidedge_cliente}
            ${solidedge_sorgenti}/provasolidedge.cpp ${solidedge_catena} ${solidedge_librerie}
    DEPENDS ${solidedge_sorgenti}/provasolidedge.cpp ${solidedge_catena} ${solidedge_intestazioni}
    COMMENT "Cross-compiling provasolidedge.exe"
    VERBATIM)
  add_custom_command(OUTPUT ${solidedge_server}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${solidedge_uscita}
    COMMAND ${OFFERTIX_MINGW_CXX} ${solidedge_opzioni} -o ${solidedge_server}
            ${solidedge_sorgenti}/serverfinto.cpp ${solidedge_librerie}
    DEPENDS ${solidedge_sorgenti}/serverfinto.cpp
    COMMENT "Cross-compiling serverfinto.exe"
    VERBATIM)
  add_custom_target(provasolidedge ALL DEPENDS ${solidedge_cliente} ${solidedge_server})
endif()

add_test(NAME test_solidedge
  COMMAND bash ${solidedge_sorgenti}/prova.sh ${solidedge_cliente} ${solidedge_server})
set_tests_properties(test_solidedge PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200)
