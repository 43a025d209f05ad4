#!/bin/sh
# libpng for the web build: Debian's own source of the libpng the desktop
# build links, compiled with emcc against the web build's zlib, so the page
# reads PNG sheets as the desktop does.
#   scripts/web-png.sh DIR ZLIBDIR
# ZLIBDIR is what scripts/web-zlib.sh printed. Leaves
# DIR/libpng-<version>/include/{png,pngconf,pnglibconf}.h and .../lib/libpng.a,
# prints that folder, and does nothing more when it is there already. Needs
# emcc, apt-get and dpkg-source (dpkg-dev); fetches from the machine's own
# Debian sources only (scripts/debian-source.sh).
set -eu

. "$(dirname "$0")/debian-source.sh"
dir=$(mkdir -p "$1" && cd "$1" && pwd)
zlib=$2
say() { echo "web-png: $*" >&2; }

version=$(installed_source_version libpng16-16t64 libpng16-16) || {
  say "libpng16-16 is not installed (dpkg-query knows neither libpng16-16 nor libpng16-16t64): install libpng-dev"
  exit 1
}
out="$dir/libpng-$(path_version "$version")"
if [ -f "$out/lib/libpng.a" ] && [ -f "$out/include/png.h" ] && [ -f "$out/include/pnglibconf.h" ]; then
  echo "$out"
  exit 0
fi
[ -f "$zlib/include/zlib.h" ] || { say "no zlib.h in $zlib/include (scripts/web-zlib.sh makes it)"; exit 1; }
needs_tools emcc emar
work="$dir/libpng-work"
# Debian's revisions of one release differ by fixes for malformed files;
# sheets that play read alike in all of them.
fetch_debian_source libpng1.6 "$version" "$work"

say "compiling libpng with emcc"
rm -rf "$out"
mkdir -p "$out/include" "$out/lib" "$work/obj"
# The configuration upstream ships is Debian's but for the zlib it was built
# against: name ours, so libpng checks the headers agree as Debian's does.
vernum=$(sed -n 's/^#define ZLIB_VERNUM \(0x[0-9a-fA-F]*\).*/\1/p' "$zlib/include/zlib.h")
sed "s/^#define PNG_ZLIB_VERNUM .*/#define PNG_ZLIB_VERNUM ${vernum:-0}/" \
  "$work/src/scripts/pnglibconf.h.prebuilt" >"$work/src/pnglibconf.h"
# Only the portable C: no SIMD code of any processor applies to WebAssembly.
compile_c "$work/src" "$work/obj" "png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset \
  pngtrans pngwio pngwrite pngwtran pngwutil" -I"$zlib/include"
emar rcs "$out/lib/libpng.a" "$work"/obj/*.o
cp "$work/src/png.h" "$work/src/pngconf.h" "$work/src/pnglibconf.h" "$out/include/"
rm -rf "$work"
echo "$out"
