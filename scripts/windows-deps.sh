#!/bin/sh
# SDL2, zlib and libpng for the Windows build: Debian's own source of the
# versions the desktop build links, cross-compiled with MinGW-w64 as static
# libraries, so that the game reads and writes the same bytes on both.
#   scripts/windows-deps.sh DIR
# Leaves DIR/prefix-<versions>/{include,lib} (with SDL2's CMake package),
# prints that folder, and does nothing more when it is there already. Needs
# the MinGW-w64 compilers, cmake, apt-get and dpkg-source (dpkg-dev); fetches
# from the machine's own Debian sources only (scripts/debian-source.sh).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/debian-source.sh"
dir=$(mkdir -p "$1" && cd "$1" && pwd)
say() { echo "windows-deps: $*" >&2; }

zlib_version=$(installed_source_version zlib1g) || { say "zlib1g is not installed: install zlib1g-dev"; exit 1; }
png_version=$(installed_source_version libpng16-16t64 libpng16-16) || {
  say "libpng16-16 is not installed: install libpng-dev"
  exit 1
}
sdl_version=$(installed_source_version libsdl2-2.0-0) || { say "libsdl2-2.0-0 is not installed: install libsdl2-dev"; exit 1; }
out="$dir/prefix-$(path_version "zlib-$zlib_version-png-$png_version-sdl2-$sdl_version")"
if [ -f "$out/done" ]; then
  echo "$out"
  exit 0
fi
needs_tools x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-ar cmake
COMPILE_C=x86_64-w64-mingw32-gcc-posix
rm -rf "$out"
mkdir -p "$out/include" "$out/lib"

# SDL2 is built beside zlib and then libpng, which needs zlib's headers.
zlib() {
  work="$dir/zlib-work"
  # Any Debian revision of the same upstream release deflates alike.
  fetch_debian_source zlib "$zlib_version" "$work"
  mkdir -p "$work/obj"
  compile_c "$work/src" "$work/obj" "adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
    inflate inftrees trees uncompr zutil" -DHAVE_STDARG_H
  x86_64-w64-mingw32-ar rcs "$out/lib/libz.a" "$work"/obj/*.o
  cp "$work/src/zlib.h" "$work/src/zconf.h" "$out/include/"
}
png() {
  work="$dir/libpng-work"
  # Revisions of one release differ by fixes for malformed files.
  fetch_debian_source libpng1.6 "$png_version" "$work"
  mkdir -p "$work/obj"
  vernum=$(sed -n 's/^#define ZLIB_VERNUM \(0x[0-9a-fA-F]*\).*/\1/p' "$out/include/zlib.h")
  sed "s/^#define PNG_ZLIB_VERNUM .*/#define PNG_ZLIB_VERNUM ${vernum:-0}/" \
    "$work/src/scripts/pnglibconf.h.prebuilt" >"$work/src/pnglibconf.h"
  compile_c "$work/src" "$work/obj" "png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset \
    pngtrans pngwio pngwrite pngwtran pngwutil" -I"$out/include"
  x86_64-w64-mingw32-ar rcs "$out/lib/libpng.a" "$work"/obj/*.o
  cp "$work/src/png.h" "$work/src/pngconf.h" "$work/src/pnglibconf.h" "$out/include/"
}
sdl() {
  work="$dir/sdl2-work"
  fetch_debian_source libsdl2 "$sdl_version" "$work"
  # Only what the game uses of SDL on Windows: video, events, audio, timers.
  cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_SENSOR=OFF -DSDL_HAPTIC=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=OFF >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }
  cmake --build "$work/build" -j "$("$here/scripts/jobs.sh")" >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log" >&2; exit 1; }
  cmake --install "$work/build" >/dev/null
}
say "building zlib $zlib_version, libpng $png_version and SDL2 $sdl_version for Windows"
(zlib && png) & zpid=$!
sdl & spid=$!
status=0
for pid in $zpid $spid; do wait "$pid" || status=1; done
[ $status = 0 ] || { say "a library did not build (its log is above)"; exit 1; }
rm -rf "$dir/zlib-work" "$dir/libpng-work" "$dir/sdl2-work"
touch "$out/done"
echo "$out"
