# Desktop integration: the menu entry and the icon.

# The icons are drawn from the same text art as the window's icon.
set(POPRANGE_ICON_SIZES 16 32 64 128 256)
set(_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(_icon_files "")
foreach(size ${POPRANGE_ICON_SIZES})
  list(APPEND _icon_files ${_icon_dir}/${size}.png)
endforeach()
add_executable(poprange_make_icon ${CMAKE_SOURCE_DIR}/data/icon/make_icon.cpp)
target_link_libraries(poprange_make_icon PRIVATE poprange_files)
add_custom_command(
  OUTPUT ${_icon_files} ${_icon_dir}/poprange.ico
  COMMAND poprange_make_icon ${_icon_dir} ${POPRANGE_ICON_SIZES}
  DEPENDS poprange_make_icon ${CMAKE_SOURCE_DIR}/src/platform/icon_art.hpp
  COMMENT "Drawing the poprange icons"
  VERBATIM)
add_custom_target(poprange_icons ALL DEPENDS ${_icon_files})

install(FILES ${CMAKE_SOURCE_DIR}/data/poprange.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${POPRANGE_ICON_SIZES})
  install(FILES ${_icon_dir}/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME poprange.png)
endforeach()
