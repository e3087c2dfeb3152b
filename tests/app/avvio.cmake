# The programs' start without libpq and libxlsxwriter, which are loaded when first used.
offertix_add_test(test_librerieavvio ${CMAKE_CURRENT_LIST_DIR}/test_librerieavvio.cpp LIBS Qt6::Core)
target_compile_definitions(test_librerieavvio PRIVATE OFFERTIX_PROGRAMMA="$<TARGET_FILE:offertix>"
  OFFERTIX_TRASFERISCI="$<TARGET_FILE:offertix-trasferisci>")
if(TARGET offertix-import)
  target_compile_definitions(test_librerieavvio PRIVATE OFFERTIX_IMPORT="$<TARGET_FILE:offertix-import>")
endif()
add_dependencies(test_librerieavvio offertix)
# Every program's --help and --version.
offertix_add_test(test_programmi ${CMAKE_CURRENT_LIST_DIR}/test_programmi.cpp LIBS Qt6::Core)
target_compile_definitions(test_programmi PRIVATE OFFERTIX_PROGRAMMA="$<TARGET_FILE:offertix>"
  OFFERTIX_TRASFERISCI="$<TARGET_FILE:offertix-trasferisci>")
add_dependencies(test_programmi offertix offertix-trasferisci)
foreach(programma import parte)
  if(TARGET offertix-${programma})
    string(TOUPPER ${programma} nome)
    target_compile_definitions(test_programmi PRIVATE OFFERTIX_${nome}="$<TARGET_FILE:offertix-${programma}>")
    add_dependencies(test_programmi offertix-${programma})
  endif()
endforeach()
# The window of a conversion at start, and its button.
offertix_add_test(test_attesaconversione ${CMAKE_CURRENT_LIST_DIR}/test_attesaconversione.cpp LIBS mainwindow)
