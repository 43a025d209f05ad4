#!/bin/sh
# Makes the three downloads into OUT (default build/packages), each with its
# SHA-256 beside it, then checks them (scripts/check-packages.sh):
#   poprange_VERSION_ARCH.deb             the Debian package, from build/
#   poprange-VERSION-windows-x64.zip      the Windows game, from build/windows
#   poprange-VERSION-web.tar.gz           the web page's files, from build/web
#   scripts/package.sh [OUT]
# build/ must be configured (./build.sh package does all of it).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
out=${1:-$build/packages}
say() { echo "package: $*" >&2; }

rm -rf "$out"
mkdir -p "$out"
version=$(sed -n 's/^project(poprange VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")

# dpkg-shlibdeps finds what the game links; without it Depends would be empty.
command -v dpkg-shlibdeps >/dev/null 2>&1 || { say "dpkg-shlibdeps is missing (apt-get install dpkg-dev)"; exit 1; }
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/deb" >/dev/null
mv "$out"/deb/*.deb "$out/"
rm -rf "$out/deb"

"$here/scripts/windows-build.sh" "$build/windows"
cp "$build/windows/poprange-$version-windows-x64.zip" "$out/"

"$here/scripts/web-build.sh" "$build/web"
# One date and owner for every entry, so the same build packs the same bytes.
tar -C "$build/web" --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 \
  --transform "s,^site,poprange-$version-web," -czf "$out/poprange-$version-web.tar.gz" site

for file in "$out"/*.deb "$out"/*.zip "$out"/*.tar.gz; do
  (cd "$out" && sha256sum "$(basename "$file")" >"$(basename "$file").sha256")
done
"$here/scripts/check-packages.sh" "$out"
say "made in $out:"
ls -1 "$out" >&2
