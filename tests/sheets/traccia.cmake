offertix_add_test(test_traccia ${CMAKE_CURRENT_LIST_DIR}/test_traccia.cpp LIBS sheets summary)
