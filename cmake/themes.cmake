# The shipped sheets are compiled from their text-art sources, themes/<NAME>/,
# into <build>/gfx/<NAME>.bmp on every build. The game ships the committed
# gfx/<NAME>.bmp; the theme test fails while a committed sheet differs from
# what its sources compile to, and `cmake --build <build> --target update_themes`
# copies the compiled sheets over the committed ones.
# `--target theme_previews` writes enlarged PNGs of each sheet and a made-up
# game screen to <build>/theme-previews/.
if(TARGET themec)
  file(GLOB THEME_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/themes/*)
  set(THEME_SHEETS)
  set(THEME_UPDATES)
  set(THEME_PREVIEWS)
  foreach(dir ${THEME_DIRS})
    if(NOT IS_DIRECTORY ${dir} OR NOT EXISTS ${dir}/palette.txt)
      continue()
    endif()
    get_filename_component(name ${dir} NAME)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.txt)
    set(sheet ${CMAKE_BINARY_DIR}/gfx/${name}.bmp)
    add_custom_command(OUTPUT ${sheet}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gfx
      COMMAND themec ${dir} ${sheet}
      DEPENDS themec ${sources}
      COMMENT "Compiling theme ${name}"
      VERBATIM)
    list(APPEND THEME_SHEETS ${sheet})
    list(APPEND THEME_UPDATES COMMAND ${CMAKE_COMMAND} -E copy_if_different ${sheet} ${CMAKE_SOURCE_DIR}/gfx/${name}.bmp)
    set(preview ${CMAKE_BINARY_DIR}/theme-previews/${name})
    list(APPEND THEME_PREVIEWS
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/theme-previews
      COMMAND themec ${dir} ${preview}.bmp --preview ${preview})
  endforeach()

  add_custom_target(themes ALL DEPENDS ${THEME_SHEETS})
  add_custom_target(update_themes ${THEME_UPDATES}
    DEPENDS ${THEME_SHEETS}
    COMMENT "Copying the compiled sheets into gfx/"
    VERBATIM)
  add_custom_target(theme_previews ${THEME_PREVIEWS}
    DEPENDS themec
    COMMENT "Writing theme previews to ${CMAKE_BINARY_DIR}/theme-previews"
    VERBATIM)

  foreach(tests poprange_unit_tools poprange_system_tests)
    if(TARGET ${tests})
      add_dependencies(${tests} themec)
      target_compile_definitions(${tests} PRIVATE POPRANGE_THEMEC="$<TARGET_FILE:themec>")
    endif()
  endforeach()
endif()
