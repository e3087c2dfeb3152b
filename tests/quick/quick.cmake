offertix_add_test(test_preventivorapido ${CMAKE_CURRENT_LIST_DIR}/test_preventivorapido.cpp
  ${CMAKE_CURRENT_LIST_DIR}/misuratorefinto.h LIBS quick mainwindow sheets summary)
offertix_add_test(test_frmregolepreventivorapido ${CMAKE_CURRENT_LIST_DIR}/test_frmregolepreventivorapido.cpp
  LIBS quick)
offertix_add_server_test(test_preventivorapido)
offertix_add_server_test(test_frmregolepreventivorapido)
# The same quote from part files written by Open CASCADE and read by the real offertix-parte.
if(TARGET partirapide)
  offertix_add_test(test_rapidodalfile ${CMAKE_CURRENT_LIST_DIR}/test_rapidodalfile.cpp
    LIBS quick cad partiprova partirapide)
  target_compile_definitions(test_rapidodalfile PRIVATE OFFERTIX_PARTE="$<TARGET_FILE:offertix-parte>")
  add_dependencies(test_rapidodalfile offertix-parte)
  if(OFFERTIX_SANITIZERS)
    # Open CASCADE's writers keep some allocations to the end of the process (the fixtures).
    set_property(TEST test_rapidodalfile APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/cad/occt.supp:print_suppressions=0")
  endif()
endif()
