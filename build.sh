#!/bin/sh
# Sets up a machine for poprange, builds it, then plays or tests.
#   ./build.sh play [THEME]   install what the game needs, build it, start it
#   ./build.sh test           install what the tests need too, build all, run every test
#   ./build.sh board [ARGS]   install what the board of best games needs, build it, serve it here
#   ./build.sh quick          after test once: rebuild, the unit and system suites, clang-tidy on what changed
#   ./build.sh web [PORT]     install what the browser version needs, build it, serve it here
#   ./build.sh windows        install MinGW-w64 and Wine, build the Windows zip
#   ./build.sh package        make the .deb, the Windows zip and the web archive into build/packages
#   ./build.sh --help         this
# JOBS=N in the environment: N jobs for the builds and the tests (default: as
# many as the cores, fewer on a machine of little memory; scripts/jobs.sh).
set -eu

usage() {
  echo "usage: ./build.sh play [THEME]   install what the game needs, build it and start it (RANGE by default)"
  echo "       ./build.sh test           the same with the tests' needs, then build and run every test"
  echo "       ./build.sh board [ARGS]   build poprange-board and serve the board on 127.0.0.1:8080 (ARGS: its options)"
  echo "       ./build.sh quick          for a working round, after test once: rebuild, run the unit and system"
  echo "                                 suites, and clang-tidy on the files changed since main (about a minute)"
  echo "       ./build.sh web [PORT]     build the browser version and serve it on this machine (port 8000 by default)"
  echo "       ./build.sh windows        cross-build the Windows game: build/windows/poprange-VERSION-windows-x64.zip"
  echo "       ./build.sh package        the .deb, the Windows zip and the web archive, with SHA-256s, in build/packages"
  echo "JOBS=N before any of them: N jobs for the builds and the tests (default: one a core, one a GiB of memory at most)"
}

what=${1:-play}
case "$what" in
  play | test | board | quick | web | windows | package) ;;
  -h | --help | help) usage; exit 0 ;;
  *) echo "build.sh: unknown command \"$what\"" >&2; usage >&2; exit 2 ;;
esac
[ $# -gt 0 ] && shift
if [ "$what" != play ] && [ "$what" != web ] && [ "$what" != board ] && [ $# -gt 0 ]; then
  echo "build.sh: $what takes no arguments" >&2; usage >&2; exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
build="$here/build"
jobs=$("$here/scripts/jobs.sh")

# What the game needs to build, then what the tests, the package and the
# desktop checks add.
packages="cmake g++ make pkg-config libsdl2-dev zlib1g-dev libpng-dev libdeflate-dev libcurl4-openssl-dev"
# The Windows build: MinGW-w64's 64-bit C++ compiler (not the metapackage,
# which adds a 32-bit one), Wine to run its tools and tests, dpkg-source for
# Debian's sources of SDL2, zlib and libpng, GoogleTest's source.
windows_packages="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 dpkg-dev libgtest-dev"
# The web build's: emscripten, and Node for its tools.
web_packages="emscripten nodejs"
# The board's (docs/board.md): its HTTP, its two databases' client libraries.
board_packages="libmicrohttpd-dev libsqlite3-dev libpq-dev"
[ "$what" = board ] && packages="$packages $board_packages"
if [ "$what" = test ]; then
  # The board's tests start a PostgreSQL server of their own and run the
  # documented nginx in front of it; wrk measures it.
  packages="$packages $board_packages postgresql nginx wrk"
  packages="$packages libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils imagemagick python3-pil clang libclang-rt-14-dev"
  # The house style and the static checks, run with the tests.
  packages="$packages clang-format clang-tidy"
  packages="$packages appstream desktop-file-utils dpkg-dev file man-db"
  # The browser version's tests: emscripten builds it, Chromium plays it.
  packages="$packages $web_packages chromium"
  # The Windows build's, under Wine; the licences' check.
  packages="$packages $windows_packages reuse"
  # npm comes with some builds of Node and is a package of its own in Debian's.
  command -v npm >/dev/null 2>&1 || packages="$packages npm"
fi

install_missing() {
  if command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1; then
    missing=""
    for p in $packages; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update -qq
    # clang's runtime package is named for its version; take whichever exists.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing || \
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $(echo "$missing" | sed 's/libclang-rt-14-dev//')
  else
    echo "Not a Debian-like system: install CMake (3.21+), a C++20 compiler, SDL2 (development files) and zlib"
    [ "$what" = test ] && echo "and, for the tests, GoogleTest and Google Benchmark"
    echo "with your package manager, then run this again."
    command -v cmake >/dev/null 2>&1 || exit 1
  fi
}

# The browser version: emscripten and Node instead of the desktop's packages,
# built into build/web (scripts/web-build.sh); build/web/site is static files
# that any web host can serve, and this serves them on this machine only.
web() {
  packages="cmake make emscripten nodejs dpkg-dev zlib1g-dev libpng-dev"
  install_missing
  "$here/scripts/web-build.sh" "$build/web"
  echo "The page is built in $build/web/site. Serving it here until Ctrl+C, at:"
  exec node "$here/scripts/web-serve.mjs" "$build/web/site" "${1:-8000}"
}
if [ "$what" = web ]; then
  web "$@"
fi

# The Windows version (scripts/windows-build.sh, docs/windows.md).
if [ "$what" = windows ]; then
  packages="cmake make zlib1g-dev libpng-dev libsdl2-dev $windows_packages"
  install_missing
  "$here/scripts/windows-build.sh" "$build/windows"
  echo "The Windows game is in $build/windows: $(ls "$build"/windows/poprange-*-windows-x64.zip)"
  exit 0
fi
if [ "$what" = package ]; then
  packages="$packages dpkg-dev file $windows_packages $web_packages"
  install_missing
  cmake -S "$here" -B "$build" --preset play >/dev/null
  cmake --build "$build" -j "$jobs"
  exec "$here/scripts/package.sh" "$build/packages"
fi

# The fast lane: what test built, built again where it changed; the suites
# that take seconds; clang-tidy on the C++ files changed since the branch
# left main (or since the last commit, on main), as .clang-tidy says.
quick() {
  started=$(date +%s)
  # A working round shares the machine: 8 at most, unless JOBS says.
  [ -z "${JOBS:-}" ] && [ "$jobs" -gt 8 ] && jobs=8
  if ! grep -qs '^POPRANGE_TESTS:BOOL=ON' "$build/CMakeCache.txt"; then
    cmake -S "$here" -B "$build" --preset test >/dev/null
  fi
  if ! cmake --build "$build" -j "$jobs" >"$build/quick-build.log" 2>&1; then
    grep -E 'error|Error' "$build/quick-build.log" | head -n 40
    echo "build.sh quick: the build failed (all of it: $build/quick-build.log)" >&2
    exit 1
  fi
  cd "$here"
  status=0
  for suite in unit system; do
    if ctest --preset "$suite" -j "$jobs" >"$build/quick-$suite.log" 2>&1; then
      echo "$suite: $(grep 'tests passed' "$build/quick-$suite.log")"
    else
      sed -n '/tests FAILED:/,$p' "$build/quick-$suite.log"
      echo "$suite: FAILED (all of it: $build/quick-$suite.log)"
      status=1
    fi
  done

  command -v clang-tidy >/dev/null 2>&1 || { echo "build.sh quick: clang-tidy is not installed (./build.sh test installs it)" >&2; exit 1; }
  base=$(git merge-base HEAD main 2>/dev/null || echo HEAD)
  [ "$(git rev-parse "$base")" = "$(git rev-parse HEAD)" ] && base=HEAD
  # A header is checked through its own .cpp, or else through one file of
  # the build that includes it.
  files=$( { git diff --name-only --diff-filter=d "$base"; git ls-files --others --exclude-standard; } |
    grep -E '^(src|tests|tools|bench|fuzz|data)/.*\.(cpp|hpp)$' | grep -v '^tests/standalone/layers/' | sort -u |
    while read -r f; do
      case "$f" in
        *.hpp) c="${f%.hpp}.cpp"
               grep -qF "\"file\": \"$here/$c\"" "$build/compile_commands.json" ||
                 c=$(grep -rlF "/${f#*/}\"" --include='*.cpp' src tests tools bench data | head -n 1)
               f=$c ;;
      esac
      [ -n "$f" ] && grep -qF "\"file\": \"$here/$f\"" "$build/compile_commands.json" && echo "$f"
    done | sort -u)
  if [ -z "$files" ]; then
    echo "clang-tidy: no C++ file of this build changed since $(git rev-parse --short "$base")"
  else
    echo "clang-tidy on $(echo "$files" | wc -l) changed files"
    # The build's GCC-only options mean nothing to clang.
    echo "$files" | xargs -P "$jobs" -n 1 clang-tidy -quiet -p "$build" -extra-arg=-Wno-unknown-warning-option \
      >"$build/quick-tidy.log" 2>&1 || { grep -E '(warning|error):' "$build/quick-tidy.log" | sort -u; status=1; }
  fi
  echo "build.sh quick: $( [ $status = 0 ] && echo passed || echo FAILED ) in $(( $(date +%s) - started )) s"
  exit $status
}
if [ "$what" = quick ]; then
  quick
fi

install_missing
# One build folder for both (CMakePresets.json): test adds the suite to what
# play built, and makes warnings errors.
cmake -S "$here" -B "$build" --preset "$what" >/dev/null
cmake --build "$build" -j "$jobs"

case "$what" in
  play)
    cd "$here"
    if [ $# -eq 0 ]; then set -- RANGE; fi
    exec "$build/poprange" "$@"
    ;;
  board)
    # From here, so that the shipped sheets in gfx/ are the board's themes.
    cd "$here"
    exec "$build/poprange-board" "$@"
    ;;
  test)
    # puppeteer-core for the browser tests, from the committed lock file; it
    # drives the Chromium installed above and downloads no browser.
    if command -v npm >/dev/null 2>&1 && [ ! -d "$here/tests/system/web/node_modules" ]; then
      PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$here/tests/system/web" --no-audit --no-fund
    fi
    cd "$build"
    # The sanitized suite and the fuzzers first, so the suite's own summary
    # is the last thing said.
    "$here/scripts/ci-checks.sh"
    ctest --output-on-failure -j "$jobs"
    ;;
esac
