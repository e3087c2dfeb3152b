# The sheets' and the summary's field tables against their windows, their load and confirm, and
# the export's headers.
offertix_add_test(test_tabellecampi ${CMAKE_CURRENT_LIST_DIR}/test_tabellecampi.cpp
  LIBS bancofinestre register)
target_compile_definitions(test_tabellecampi PRIVATE
  OFFERTIX_INTESTAZIONI="${CMAKE_CURRENT_LIST_DIR}/intestazioni.tsv")
