#!/bin/sh
# zlib for the web build: Debian's own source of the zlib the desktop build
# links, compiled with emcc. The same version deflates to the same bytes, so
# the web build's PNG screenshots match the desktop's, and the CRC-32 in
# traces is the same function.
#   scripts/web-zlib.sh DIR
# Leaves DIR/zlib-<version>/include/{zlib,zconf}.h and .../lib/libz.a, prints
# that folder, and does nothing more when it is there already. Needs emcc,
# apt-get and dpkg-source (dpkg-dev); fetches from the machine's own Debian
# sources only, through a private apt configuration (no root needed).
set -eu

dir=$(mkdir -p "$1" && cd "$1" && pwd)
say() { echo "web-zlib: $*" >&2; }

version=$(dpkg-query -W -f='${source:Version}' zlib1g 2>/dev/null || true)
if [ -z "$version" ]; then
  say "zlib1g is not installed (dpkg-query knows no zlib1g): install zlib1g-dev"
  exit 1
fi
# The epoch's colon is no friend of paths.
out="$dir/zlib-$(echo "$version" | tr ':' '_')"
if [ -f "$out/lib/libz.a" ] && [ -f "$out/include/zlib.h" ]; then
  echo "$out"
  exit 0
fi
for tool in emcc emar apt-get dpkg-source; do
  command -v "$tool" >/dev/null 2>&1 || { say "$tool is missing"; exit 1; }
done

# The machine's Debian package sources, turned into source-package sources.
apt="$dir/apt"
rm -rf "$apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
: >"$apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
done
set -- -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
  -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1 \
  -o APT::Sandbox::User="$(id -un)"
say "fetching Debian's zlib source $version"
apt-get "$@" -qq update >&2 || say "apt-get update reported trouble; trying the source anyway"
work="$dir/zlib-work"
rm -rf "$work"
mkdir -p "$work"
# A mirror may list a revision it does not hold. Any Debian revision of the
# same upstream release deflates alike (theirs patch the build and minizip).
upstream=$(echo "$version" | sed 's/^[0-9]*://; s/-[^-]*$//')
if ! (cd "$work" && apt-get "$@" -qq --download-only source "zlib=$version" >&2 2>/dev/null); then
  rm -f "$work"/*
  other=$(apt-cache "$@" showsrc zlib | sed -n 's/^Version: //p' | while read -r v; do
    [ "$(echo "$v" | sed 's/^[0-9]*://; s/-[^-]*$//')" = "$upstream" ] && echo "$v"
  done | sort -u)
  fetched=""
  for v in $other; do
    [ "$v" = "$version" ] && continue
    say "revision $version is not to be had; taking $v of the same release"
    if (cd "$work" && apt-get "$@" -qq --download-only source "zlib=$v" >&2); then fetched=$v; break; fi
    rm -f "$work"/*
  done
  [ -n "$fetched" ] || { say "no source of zlib $upstream in the machine's Debian sources"; exit 1; }
fi
dsc=$(ls "$work"/*.dsc)
dpkg-source --no-check -x "$dsc" "$work/src" >&2

say "compiling zlib with emcc"
rm -rf "$out"
mkdir -p "$out/include" "$out/lib" "$work/obj"
for name in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
  uncompr zutil; do
  emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$work/src/$name.c" -o "$work/obj/$name.o"
done
emar rcs "$out/lib/libz.a" "$work"/obj/*.o
cp "$work/src/zlib.h" "$work/src/zconf.h" "$out/include/"
rm -rf "$work" "$apt"
echo "$out"
