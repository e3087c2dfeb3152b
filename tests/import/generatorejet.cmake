# The Jet file generator and the old archive it writes, shared by the import tests.
add_library(generatorejet STATIC
  ${CMAKE_CURRENT_LIST_DIR}/generatorejet.cpp ${CMAKE_CURRENT_LIST_DIR}/generatorejet.h
  ${CMAKE_CURRENT_LIST_DIR}/vecchioarchivio.cpp ${CMAKE_CURRENT_LIST_DIR}/vecchioarchivio.h)
target_link_libraries(generatorejet PUBLIC jetdati Qt6::Core)
