# The browser interface: ui/src is inlined into one page beside the executable, with the icon
# font from the system's packaged FontAwesome copied next to it (the font is not kept in git).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ORVELA_UI_FONT_SOURCE /usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf)
set(ORVELA_UI_PAGE ${CMAKE_BINARY_DIR}/ui/index.html)
set(ORVELA_UI_FONT ${CMAKE_BINARY_DIR}/ui/fontawesome.ttf)
file(GLOB_RECURSE ORVELA_UI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/src/*)

add_custom_command(OUTPUT ${ORVELA_UI_PAGE}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/build_ui.py ${CMAKE_SOURCE_DIR}/ui/src ${ORVELA_UI_PAGE}
  DEPENDS ${ORVELA_UI_SOURCES} ${CMAKE_SOURCE_DIR}/scripts/build_ui.py
  COMMENT "Building the interface page")
add_custom_command(OUTPUT ${ORVELA_UI_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/ui
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORVELA_UI_FONT_SOURCE} ${ORVELA_UI_FONT}
  DEPENDS ${ORVELA_UI_FONT_SOURCE}
  COMMENT "Copying the icon font")
add_custom_target(orvela_ui ALL DEPENDS ${ORVELA_UI_PAGE} ${ORVELA_UI_FONT})
