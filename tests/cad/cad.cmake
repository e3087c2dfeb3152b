offertix_add_test(test_letturecad ${CMAKE_CURRENT_LIST_DIR}/test_letturecad.cpp LIBS cad)
offertix_add_test(test_attesa ${CMAKE_CURRENT_LIST_DIR}/test_attesa.cpp LIBS cad Qt6::Widgets)
if(UNIX)
  offertix_add_test(test_automazionefreecad
    ${CMAKE_CURRENT_LIST_DIR}/test_automazionefreecad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pontefinto.cpp ${CMAKE_CURRENT_LIST_DIR}/pontefinto.h
    LIBS cad Qt6::Network)
endif()
