# The project's facts, in one place: the Debian package, its copyright file,
# the AppStream metainfo, the manual page and the Windows zip's read-me all
# read them. They are settings: a fork or a new home changes them here.
set(POPRANGE_HOMEPAGE "https://github.com/poprange/poprange" CACHE STRING "The project's home page")
set(POPRANGE_BUGS "${POPRANGE_HOMEPAGE}/issues" CACHE STRING "Where problems are reported")
set(POPRANGE_SCREENSHOTS "https://raw.githubusercontent.com/poprange/poprange/main/docs/images"
    CACHE STRING "Where the README's pictures are on the web, for software centres")
# Reverse DNS of the home page's owner, as AppStream asks.
set(POPRANGE_APPSTREAM_ID "io.github.poprange.poprange" CACHE STRING "The AppStream component id")
set(POPRANGE_DEVELOPER "poprange developers" CACHE STRING "Who makes the game, as the package and the metainfo name them")
set(POPRANGE_CONTACT "poprange@users.noreply.github.com" CACHE STRING "The developers' address")
set(POPRANGE_MAINTAINER "${POPRANGE_DEVELOPER} <${POPRANGE_CONTACT}>")
set(POPRANGE_COPYRIGHT "2026 ${POPRANGE_DEVELOPER}")
# The code is MIT; the themes' art, the icon and the font CC BY 4.0; the
# metainfo CC0 (.reuse/dep5 says which file is which).
set(POPRANGE_LICENSE "MIT AND CC-BY-4.0")
set(POPRANGE_METADATA_LICENSE "CC0-1.0")
