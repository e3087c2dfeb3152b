offertix_add_test(test_archivio ${CMAKE_CURRENT_LIST_DIR}/test_archivio.cpp LIBS store)
offertix_add_server_test(test_archivio)
# libpq loaded at its first use; the test takes its header only, as the store does.
find_package(PostgreSQL)
if(PostgreSQL_FOUND)
  offertix_add_test(test_clientepg ${CMAKE_CURRENT_LIST_DIR}/test_clientepg.cpp LIBS store)
  target_include_directories(test_clientepg PRIVATE
    $<TARGET_PROPERTY:PostgreSQL::PostgreSQL,INTERFACE_INCLUDE_DIRECTORIES>)
endif()
# The server's engine: its waits, its checks, the role in a revision.
if(NOT WIN32)
  offertix_add_test(test_motoreserver ${CMAKE_CURRENT_LIST_DIR}/test_motoreserver.cpp LIBS store)
  offertix_add_server_test(test_motoreserver)
endif()
