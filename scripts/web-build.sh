#!/bin/sh
# Builds the web version with emscripten into BUILD (default build/web):
# BUILD/site/ is the page, static files any web host can serve, and
# BUILD/poprange-node.js the same game for Node. zlib and libpng come from
# Debian's own source (scripts/web-zlib.sh, scripts/web-png.sh).
#   scripts/web-build.sh [BUILD]
# Exits 77 when emscripten is not installed (the tests take that as a skip).
# POPRANGE_WERROR=ON in the environment makes warnings errors (the tests do).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/build/web}
if ! command -v emcmake >/dev/null 2>&1 || ! command -v emcc >/dev/null 2>&1; then
  echo "web-build: emscripten is not installed (Debian: apt-get install emscripten)" >&2
  exit 77
fi
# Debian's emcc finds its JavaScript optimizer's modules only through this.
NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_PATH

zlib=$("$here/scripts/web-zlib.sh" "$out/deps")
png=$("$here/scripts/web-png.sh" "$out/deps" "$zlib")
# Tools the build runs (the manual's) run under Node, which must not fetch the
# .wasm as a web page would.
emcmake cmake -S "$here" -B "$out" --preset web -DPOPRANGE_WERROR="${POPRANGE_WERROR:-OFF}" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
  -DZLIB_INCLUDE_DIR="$zlib/include" -DZLIB_LIBRARY="$zlib/lib/libz.a" \
  -DPNG_PNG_INCLUDE_DIR="$png/include" -DPNG_LIBRARY="$png/lib/libpng.a" >/dev/null
cmake --build "$out" -j "$("$here/scripts/jobs.sh")"
