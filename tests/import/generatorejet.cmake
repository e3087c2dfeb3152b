# The Jet file generator shared by the import tests.
add_library(generatorejet STATIC
  ${CMAKE_CURRENT_LIST_DIR}/generatorejet.cpp ${CMAKE_CURRENT_LIST_DIR}/generatorejet.h)
target_include_directories(generatorejet PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(generatorejet PUBLIC jetdati Qt6::Core)
