# The reasons are glibc's texts and POSIX's permissions: a Windows build meets the system's own
# texts, so there the test is left out (docs/windows.md).
if(NOT WIN32)
  offertix_add_test(test_motivosistema ${CMAKE_CURRENT_LIST_DIR}/test_motivosistema.cpp LIBS core)
endif()
