# The browser build, made with emscripten's toolchain:
#   emcmake cmake --preset web -DZLIB_INCLUDE_DIR=... -DZLIB_LIBRARY=.../libz.a \
#     -DPNG_PNG_INCLUDE_DIR=... -DPNG_LIBRARY=.../libpng.a
# scripts/web-build.sh does all of it, zlib and libpng too. Then <build>/site/
# is the page, static files for any web host, and <build>/poprange-node.js the
# same game for Node (headless runs: `node --no-experimental-fetch
# poprange-node.js --headless ...`).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "POPRANGE_WEB needs emscripten's toolchain: configure with emcmake, or run scripts/web-build.sh")
endif()

# Debian's emcc finds its JavaScript optimizer's modules only through NODE_PATH.
set(_web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(_web_library ${CMAKE_SOURCE_DIR}/src/platform/web/web_library.js)
set(POPRANGE_SITE ${CMAKE_BINARY_DIR}/site)

poprange_room(web FOLDER platform/web ROOMS platform)

target_compile_definitions(poprange PRIVATE POPRANGE_WEB=1)
# The page's download is most of its start: the rooms a frame of play runs
# through (the rules, the drawing, the machine and the ports) are built for
# speed, everything that runs once a game or less (start-up, options, files,
# tables, recordings, the checker) for size.
foreach(room facts files script text scores startup replay themekit verify headless watch app)
  target_compile_options(poprange_${room} PRIVATE -Oz)
endforeach()
target_compile_options(poprange PRIVATE -Oz)
target_link_libraries(poprange PRIVATE poprange_web)
# No ASYNCIFY: the game never waits inside a call, the page's host takes its
# turns in the browser's animation frames (app/main.cpp). main() is called
# by the page (web/app.js); a run that goes on after it returns tells the
# page its status when it ends (poprange_web_ended).
target_link_options(poprange PRIVATE
  -sMODULARIZE -sEXPORT_NAME=createPoprange -sENVIRONMENT=web
  -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_malloc
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,addRunDependency,removeRunDependency,stringToUTF8,lengthBytesUTF8
  "SHELL:--js-library ${_web_library}")
set_target_properties(poprange PROPERTIES
  SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${POPRANGE_SITE} LINK_DEPENDS ${_web_library}
  CXX_LINKER_LAUNCHER "${_web_env}")

# The same game for Node, its files the machine's own.
add_executable(poprange_node src/app/main.cpp)
target_link_libraries(poprange_node PRIVATE poprange_app)
target_link_options(poprange_node PRIVATE -sNODERAWFS -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH)
set_target_properties(poprange_node PROPERTIES OUTPUT_NAME poprange-node SUFFIX .js CXX_LINKER_LAUNCHER "${_web_env}")

# The page: its own files, the shipped sheets and the list of themes (the
# default first, as the desktop starts it).
file(GLOB _web_sheets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/gfx/*.bmp)
set(_web_themes "\"RANGE\"")
foreach(sheet ${_web_sheets})
  get_filename_component(name ${sheet} NAME_WE)
  string(TOUPPER ${name} name)
  if(NOT name STREQUAL "RANGE")
    string(APPEND _web_themes ",\"${name}\"")
  endif()
endforeach()
file(GENERATE OUTPUT ${POPRANGE_SITE}/themes.json CONTENT "[${_web_themes}]\n")
set(_web_pages ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/app.js ${CMAKE_SOURCE_DIR}/web/disk.js
  ${CMAKE_SOURCE_DIR}/web/style.css
  ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest)
# app.js's modules, one job each.
file(GLOB _web_modules CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*.js)
# The theme checker's findings are shown in the page with the pictures of
# docs/themes.md.
file(GLOB _web_findings CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/images/finding-*.png)
add_custom_target(web_site ALL
  # A module gone from web/page/ is gone from the site too.
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${POPRANGE_SITE}/page
  COMMAND ${CMAKE_COMMAND} -E make_directory ${POPRANGE_SITE}/gfx ${POPRANGE_SITE}/findings ${POPRANGE_SITE}/page
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_web_findings} ${POPRANGE_SITE}/findings
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_web_pages} ${POPRANGE_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_web_modules} ${POPRANGE_SITE}/page
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_web_sheets} ${POPRANGE_SITE}/gfx
  DEPENDS ${_web_pages} ${_web_modules} ${_web_sheets} ${_web_findings}
  COMMENT "Laying out the page in ${POPRANGE_SITE}"
  VERBATIM)

# The web app's icons, from the same art as the window's, drawn under Node.
set(_web_icon_sizes 192 512)
set(_web_icons "")
foreach(size ${_web_icon_sizes})
  list(APPEND _web_icons ${POPRANGE_SITE}/icons/${size}.png)
endforeach()
add_executable(poprange_make_web_icon ${CMAKE_SOURCE_DIR}/data/icon/make_icon.cpp)
target_link_libraries(poprange_make_web_icon PRIVATE poprange_files)
target_link_options(poprange_make_web_icon PRIVATE -sNODERAWFS -sENVIRONMENT=node -sEXIT_RUNTIME -sALLOW_MEMORY_GROWTH)
set_target_properties(poprange_make_web_icon PROPERTIES SUFFIX .js CXX_LINKER_LAUNCHER "${_web_env}")
add_custom_command(OUTPUT ${_web_icons}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:poprange_make_web_icon> ${POPRANGE_SITE}/icons ${_web_icon_sizes}
  DEPENDS poprange_make_web_icon ${CMAKE_SOURCE_DIR}/src/platform/icon_art.hpp
  COMMENT "Drawing the web app's icons"
  VERBATIM)

# The service worker names every file of the site and a digest of them all,
# so that a new build is a new version to the browsers that keep the old.
# Written on every build, after the page's files: the list is of what the
# site holds now, and the same bytes give the same version.
add_custom_target(web_worker ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${POPRANGE_SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js
          -P ${CMAKE_SOURCE_DIR}/cmake/web_worker.cmake
  DEPENDS ${_web_icons} poprange ${POPRANGE_SITE}/themes.json
  COMMENT "Writing the service worker's list of the site"
  VERBATIM)
add_dependencies(web_worker web_site)
