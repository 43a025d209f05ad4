# Desktop integration: the menu entry and the icon.

# The core library's recursive glob of src/platform also sweeps up the SDL
# backend's sources; they belong to poprange_sdl alone.
get_target_property(_core_sources poprange_core SOURCES)
list(FILTER _core_sources EXCLUDE REGEX ".*/src/platform/sdl/.*")
set_property(TARGET poprange_core PROPERTY SOURCES ${_core_sources})
