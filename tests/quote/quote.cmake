# The quote for the customer: the amounts' form, the document read back with poppler-utils, and
# its two windows.
offertix_add_test(test_importo ${CMAKE_CURRENT_LIST_DIR}/test_importo.cpp LIBS quote)
offertix_add_test(test_documentoofferta ${CMAKE_CURRENT_LIST_DIR}/test_documentoofferta.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tipica.h LIBS quote summary)
target_include_directories(test_documentoofferta PRIVATE ${CMAKE_CURRENT_LIST_DIR})
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # A full disk and a read-only folder under the PDF's target.
  target_link_libraries(test_documentoofferta PRIVATE condizioni)
  target_compile_definitions(test_documentoofferta PRIVATE OFFERTIX_CONDIZIONI)
endif()
offertix_add_test(test_frmazienda ${CMAKE_CURRENT_LIST_DIR}/test_frmazienda.cpp LIBS quote)
target_include_directories(test_frmazienda PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# The window's own printer and preview are the print module's; the fake dialogs set it up.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
offertix_add_test(test_frmofferta ${CMAKE_CURRENT_LIST_DIR}/test_frmofferta.cpp LIBS quote summary Qt6::PrintSupport)
target_include_directories(test_frmofferta PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# The print module loaded at first use and not before, and the window's messages without it;
# linking neither Qt PrintSupport nor Qt SVG itself.
# On Windows the module's code is linked into the program (quote/CMakeLists.txt): nothing to load.
if(NOT WIN32)
  offertix_add_test(test_modulostampa ${CMAKE_CURRENT_LIST_DIR}/test_modulostampa.cpp LIBS quote summary)
  target_include_directories(test_modulostampa PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
# What the module does, side by side with Qt PrintSupport and Qt SVG used directly (a Windows
# build without Qt SVG has no SVG to compare: quote/CMakeLists.txt).
if(TARGET Qt6::Svg)
  offertix_add_test(test_stampa ${CMAKE_CURRENT_LIST_DIR}/test_stampa.cpp LIBS quote summary Qt6::PrintSupport
    Qt6::Svg)
  target_include_directories(test_stampa PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
