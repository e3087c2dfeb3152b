# offertix-trasferisci between two files, its output read through a pipe and on a terminal.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
offertix_add_test(test_trasferisci ${CMAKE_CURRENT_LIST_DIR}/test_trasferisci.cpp LIBS store)
target_compile_definitions(test_trasferisci PRIVATE OFFERTIX_TRASFERISCI="$<TARGET_FILE:offertix-trasferisci>")
add_dependencies(test_trasferisci offertix-trasferisci)
