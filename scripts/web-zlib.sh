#!/bin/sh
# zlib for the web build: Debian's own source of the zlib the desktop build
# links, compiled with emcc. The same version deflates to the same bytes, so
# the web build's PNG screenshots match the desktop's, and the CRC-32 in
# traces is the same function.
#   scripts/web-zlib.sh DIR
# Leaves DIR/zlib-<version>/include/{zlib,zconf}.h and .../lib/libz.a, prints
# that folder, and does nothing more when it is there already. Needs emcc,
# apt-get and dpkg-source (dpkg-dev); fetches from the machine's own Debian
# sources only (scripts/debian-source.sh).
set -eu

. "$(dirname "$0")/debian-source.sh"
dir=$(mkdir -p "$1" && cd "$1" && pwd)
say() { echo "web-zlib: $*" >&2; }

version=$(installed_source_version zlib1g) || {
  say "zlib1g is not installed (dpkg-query knows no zlib1g): install zlib1g-dev"
  exit 1
}
out="$dir/zlib-$(path_version "$version")"
if [ -f "$out/lib/libz.a" ] && [ -f "$out/include/zlib.h" ]; then
  echo "$out"
  exit 0
fi
needs_tools emcc emar
work="$dir/zlib-work"
# Any Debian revision of the same upstream release deflates alike (theirs
# patch the build and minizip).
fetch_debian_source zlib "$version" "$work"

say "compiling zlib with emcc"
rm -rf "$out"
mkdir -p "$out/include" "$out/lib" "$work/obj"
compile_c "$work/src" "$work/obj" "adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
  inflate inftrees trees uncompr zutil" -DHAVE_UNISTD_H -DHAVE_STDARG_H
emar rcs "$out/lib/libz.a" "$work"/obj/*.o
cp "$work/src/zlib.h" "$work/src/zconf.h" "$out/include/"
rm -rf "$work"
echo "$out"
