#!/bin/sh
# Builds the Windows version with MinGW-w64 into BUILD (default
# build/windows): BUILD/poprange.exe, statically linked, its unit tests
# BUILD/tests/poprange_tests.exe, and BUILD/poprange-VERSION-windows-x64.zip.
# SDL2, zlib and libpng come from Debian's own source (scripts/windows-deps.sh);
# the tools the build runs (the sheets' compiler, the manual's) run under Wine.
#   scripts/windows-build.sh [BUILD]
# Exits 77 when MinGW-w64 or Wine is not installed (the tests take that as a skip).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/build/windows}
for tool in x86_64-w64-mingw32-g++-posix wine; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "windows-build: $tool is not installed (Debian: apt-get install g++-mingw-w64-x86-64-posix wine wine64)" >&2
    exit 77
  fi
done
deps=$("$here/scripts/windows-deps.sh" "$out/deps")
# The preset "windows" (CMakePresets.json), with the libraries just built.
cmake -S "$here" -B "$out" --preset windows -DPOPRANGE_WINDOWS_DEPS="$deps" >/dev/null
cmake --build "$out" -j "$("$here/scripts/jobs.sh")"
cmake --build "$out" --target windows_zip
