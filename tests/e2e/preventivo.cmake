offertix_add_test(test_preventivo ${CMAKE_CURRENT_LIST_DIR}/test_preventivo.cpp LIBS mainwindow sheets summary)
# On Windows the same quote through the real Solid Edge adapter, against the stand-in Solid Edge
# built beside the test.
if(WIN32)
  add_executable(serverfinto ${CMAKE_CURRENT_LIST_DIR}/../cad/solidedge/serverfinto.cpp)
  target_link_libraries(serverfinto PRIVATE ole32 oleaut32 uuid)
  set_target_properties(serverfinto PROPERTIES AUTOMOC OFF)
  # Static, so that it runs in any wine prefix (the installer test's has no MinGW runtime).
  if(MINGW)
    target_link_options(serverfinto PRIVATE -static)
  endif()
  offertix_add_test(test_preventivosolidedge ${CMAKE_CURRENT_LIST_DIR}/test_preventivosolidedge.cpp
    LIBS mainwindow sheets summary quote cad)
  add_dependencies(test_preventivosolidedge serverfinto)
endif()
if(TARGET test_preventivosolidedge)
  # Alone: COM's activation under wine goes through services every process of the prefix shares.
  set_tests_properties(test_preventivosolidedge PROPERTIES RUN_SERIAL ON TIMEOUT 240)
endif()
