# The Jet file generator and the old archives it writes, shared by the import tests and the
# import's benchmark (which may have defined it first).
if(NOT TARGET generatorejet)
  add_library(generatorejet STATIC
    ${CMAKE_CURRENT_LIST_DIR}/generatorejet.cpp ${CMAKE_CURRENT_LIST_DIR}/generatorejet.h
    ${CMAKE_CURRENT_LIST_DIR}/vecchioarchivio.cpp ${CMAKE_CURRENT_LIST_DIR}/vecchioarchivio.h
    ${CMAKE_CURRENT_LIST_DIR}/archiviogrande.cpp ${CMAKE_CURRENT_LIST_DIR}/archiviogrande.h)
  target_link_libraries(generatorejet PUBLIC jetdati Qt6::Core)
endif()
