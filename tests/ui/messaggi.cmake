# The questions: the real message box's default button and answers, the fake's record of them,
# and the overwrite question of a row another program changed.
offertix_add_test(test_messaggi ${CMAKE_CURRENT_LIST_DIR}/test_messaggi.cpp LIBS ui)
