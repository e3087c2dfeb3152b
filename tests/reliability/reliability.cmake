# Faults and bad input: a program killed mid-write, two programs on one file, a full disk and
# read-only files, unusable files at start, bad texts in every field. Each test prints its
# figures as lines "CIFRE ...": ctest -L affidabilita -V shows them.
# They reach below the program (signals, mounts, capabilities, SQLite's file layer): Linux only.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
set(affidabilita ${CMAKE_CURRENT_LIST_DIR})

add_library(verifiche STATIC ${affidabilita}/verifiche.cpp ${affidabilita}/verifiche.h)
target_include_directories(verifiche PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(verifiche PUBLIC Qt6::Core Qt6::Sql)


# Faults under the file: SQLite's file layer, mounts, permissions. SQLite is the library Qt's
# driver uses, so a file layer registered here serves the program's connections too.
find_package(SQLite3 REQUIRED)
add_library(condizioni STATIC ${affidabilita}/condizioni.cpp ${affidabilita}/condizioni.h)
target_include_directories(condizioni PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(condizioni PUBLIC Qt6::Core PRIVATE SQLite::SQLite3)

# The program that the tests kill, or run twice on one file.
add_executable(scrittore ${affidabilita}/scrittore.cpp)
target_link_libraries(scrittore PRIVATE store)

function(offertix_affidabilita nome)
  offertix_add_test(${nome} ${affidabilita}/${nome}.cpp ${ARGN})
  target_link_libraries(${nome} PRIVATE verifiche)
  set_tests_properties(${nome} PROPERTIES LABELS affidabilita)
endfunction()

offertix_affidabilita(test_interruzioni LIBS store)
target_compile_definitions(test_interruzioni PRIVATE OFFERTIX_SCRITTORE="$<TARGET_FILE:scrittore>")
add_dependencies(test_interruzioni scrittore)

offertix_affidabilita(test_concorrenza LIBS store)
target_compile_definitions(test_concorrenza PRIVATE OFFERTIX_SCRITTORE="$<TARGET_FILE:scrittore>")
add_dependencies(test_concorrenza scrittore)

offertix_affidabilita(test_scritturerifiutate LIBS bancofinestre condizioni)

offertix_affidabilita(test_avvio LIBS mainwindow condizioni)
target_compile_definitions(test_avvio PRIVATE OFFERTIX_IMPORT="$<TARGET_FILE:offertix-import>")
add_dependencies(test_avvio offertix-import)

offertix_affidabilita(test_testierrati LIBS bancofinestre)

# One estimator at the program's real windows, driven line by line: the tests run two on a file.
add_executable(utente ${affidabilita}/utente.cpp)
target_link_libraries(utente PRIVATE bancofinestre)

offertix_affidabilita(test_dueutenti LIBS store mainwindow)
target_compile_definitions(test_dueutenti PRIVATE OFFERTIX_UTENTE="$<TARGET_FILE:utente>")
add_dependencies(test_dueutenti utente)

offertix_affidabilita(test_filedanneggiati LIBS mainwindow)
target_compile_definitions(test_filedanneggiati PRIVATE OFFERTIX_IMPORT="$<TARGET_FILE:offertix-import>")
add_dependencies(test_filedanneggiati offertix-import)
# The same two programs on the register of a PostgreSQL server.
offertix_add_server_test(test_dueutenti)

# The register on a PostgreSQL server at its faults (unreachable, no rights, restarted, killed):
# only against the throw-away server, so only under the label "server".
offertix_add_test(test_server ${affidabilita}/test_server.cpp LIBS mainwindow bancofinestre verifiche)
target_compile_definitions(test_server PRIVATE OFFERTIX_SCRITTORE="$<TARGET_FILE:scrittore>")
add_dependencies(test_server scrittore)
get_test_property(test_server ENVIRONMENT ambiente)
list(APPEND ambiente OFFERTIX_PROVA_ARCHIVIO=server OFFERTIX_SERVER_RICHIESTO=1)
# It restarts and kills the one server the whole run shares: no other test runs beside it.
set_tests_properties(test_server PROPERTIES ENVIRONMENT "${ambiente}" LABELS "affidabilita;server" RUN_SERIAL TRUE)

# offertix-trasferisci between a file and the throw-away server, both ways.
# With the Access import to the server, where the importer is built.
offertix_add_test(test_trasferimento ${affidabilita}/test_trasferimento.cpp LIBS store verifiche generatorejet)
target_compile_definitions(test_trasferimento PRIVATE OFFERTIX_TRASFERISCI="$<TARGET_FILE:offertix-trasferisci>"
  OFFERTIX_IMPORT="$<TARGET_FILE:offertix-import>")
add_dependencies(test_trasferimento offertix-trasferisci offertix-import)
get_test_property(test_trasferimento ENVIRONMENT ambiente)
list(APPEND ambiente OFFERTIX_PROVA_ARCHIVIO=server OFFERTIX_SERVER_RICHIESTO=1)
set_tests_properties(test_trasferimento PROPERTIES ENVIRONMENT "${ambiente}" LABELS "server")
