# SQLite's C API, to read its memory count.
if(NOT WIN32 OR OFFERTIX_SQLITE_DI_SISTEMA)
  find_package(SQLite3 REQUIRED)
  offertix_add_test(test_memoriasqlite ${CMAKE_CURRENT_LIST_DIR}/test_memoriasqlite.cpp LIBS store SQLite::SQLite3)
endif()
