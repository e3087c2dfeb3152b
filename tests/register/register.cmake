add_library(registroprova STATIC ${CMAKE_CURRENT_LIST_DIR}/registroprova.cpp ${CMAKE_CURRENT_LIST_DIR}/registroprova.h)
target_link_libraries(registroprova PUBLIC testsupport Qt6::Test)

offertix_add_test(test_elencomodelli ${CMAKE_CURRENT_LIST_DIR}/test_elencomodelli.cpp LIBS register registroprova)
offertix_add_test(test_esportazione ${CMAKE_CURRENT_LIST_DIR}/test_esportazione.cpp LIBS register registroprova)
target_compile_definitions(test_esportazione PRIVATE
  OFFERTIX_LETTORE="${CMAKE_CURRENT_LIST_DIR}/leggi_esportazione.py")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # A full disk (a small tmpfs) and a read-only folder under the export's target.
  target_link_libraries(test_esportazione PRIVATE condizioni)
  target_compile_definitions(test_esportazione PRIVATE OFFERTIX_CONDIZIONI)
endif()
offertix_add_test(test_frmelenco ${CMAKE_CURRENT_LIST_DIR}/test_frmelenco.cpp LIBS register mainwindow registroprova summary)
# libxlsxwriter (and minizip, which reads the workbook back) loaded at the first XLSX export;
# the test takes their headers only, as the export does.
offertix_add_test(test_scrittoreexcel ${CMAKE_CURRENT_LIST_DIR}/test_scrittoreexcel.cpp LIBS register registroprova)
if(WIN32)
  target_include_directories(test_scrittoreexcel PRIVATE ${OFFERTIX_XLSXWRITER_INCLUDE})
else()
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  target_include_directories(test_scrittoreexcel PRIVATE
    $<TARGET_PROPERTY:PkgConfig::XLSXWRITER,INTERFACE_INCLUDE_DIRECTORIES>)
endif()
