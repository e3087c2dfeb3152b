offertix_add_test(test_letturecad ${CMAKE_CURRENT_LIST_DIR}/test_letturecad.cpp LIBS cad)
offertix_add_test(test_attesa ${CMAKE_CURRENT_LIST_DIR}/test_attesa.cpp LIBS cad Qt6::Widgets)
if(UNIX)
  offertix_add_test(test_automazionefreecad
    ${CMAKE_CURRENT_LIST_DIR}/test_automazionefreecad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pontefinto.cpp ${CMAKE_CURRENT_LIST_DIR}/pontefinto.h
    LIBS catenafreecad)
  # The same chain out of its module, as the program loads it at the first reading.
  offertix_add_test(test_automazionedifferita
    ${CMAKE_CURRENT_LIST_DIR}/test_automazionedifferita.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pontefinto.cpp ${CMAKE_CURRENT_LIST_DIR}/pontefinto.h
    LIBS cad Qt6::Network)
  target_compile_definitions(test_automazionedifferita PRIVATE
    OFFERTIX_MODULO_FREECAD="$<TARGET_FILE:offertix-freecad>")
  add_dependencies(test_automazionedifferita offertix-freecad)
endif()
# Part files through the real offertix-parte, with fixtures Open CASCADE writes at test time.
if(UNIX)
  find_package(OpenCASCADE CONFIG REQUIRED)
  add_library(partiprova STATIC ${CMAKE_CURRENT_LIST_DIR}/partiprova.cpp ${CMAKE_CURRENT_LIST_DIR}/partiprova.h)
  target_include_directories(partiprova SYSTEM PRIVATE ${OpenCASCADE_INCLUDE_DIR})
  target_include_directories(partiprova PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(partiprova PRIVATE TKXDESTEP TKXCAF TKLCAF TKSTEP TKIGES TKXSBase TKBO TKPrim TKTopAlgo TKBRep
    TKMath TKernel)
  set_target_properties(partiprova PROPERTIES AUTOMOC OFF)
  offertix_add_test(test_automazionefile ${CMAKE_CURRENT_LIST_DIR}/test_automazionefile.cpp LIBS cad partiprova)
  target_compile_definitions(test_automazionefile PRIVATE OFFERTIX_PARTE="$<TARGET_FILE:offertix-parte>")
  add_dependencies(test_automazionefile offertix-parte)
  offertix_add_test(test_letturadafile ${CMAKE_CURRENT_LIST_DIR}/test_letturadafile.cpp LIBS sheets cad partiprova)
  target_compile_definitions(test_letturadafile PRIVATE OFFERTIX_PARTE="$<TARGET_FILE:offertix-parte>")
  add_dependencies(test_letturadafile offertix-parte)
  offertix_add_test(test_sceltasolido ${CMAKE_CURRENT_LIST_DIR}/test_sceltasolido.cpp LIBS sheets cad partiprova)
  target_compile_definitions(test_sceltasolido PRIVATE OFFERTIX_PARTE="$<TARGET_FILE:offertix-parte>")
  add_dependencies(test_sceltasolido offertix-parte)
  # A quick quote's part split, with the parts it needs beside the ones above.
  add_library(partirapide STATIC ${CMAKE_CURRENT_LIST_DIR}/partirapide.cpp ${CMAKE_CURRENT_LIST_DIR}/partirapide.h)
  target_include_directories(partirapide SYSTEM PRIVATE ${OpenCASCADE_INCLUDE_DIR})
  target_include_directories(partirapide PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(partirapide PRIVATE TKSTEP TKXSBase TKBO TKPrim TKTopAlgo TKBRep TKMath TKernel)
  set_target_properties(partirapide PROPERTIES AUTOMOC OFF)
  offertix_add_test(test_misuratoreparte ${CMAKE_CURRENT_LIST_DIR}/test_misuratoreparte.cpp
    LIBS cad partiprova partirapide)
  target_compile_definitions(test_misuratoreparte PRIVATE OFFERTIX_PARTE="$<TARGET_FILE:offertix-parte>")
  add_dependencies(test_misuratoreparte offertix-parte)
  if(OFFERTIX_SANITIZERS)
    set_property(TEST test_automazionefile test_letturadafile test_sceltasolido test_misuratoreparte APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/occt.supp:print_suppressions=0")
  endif()
endif()
