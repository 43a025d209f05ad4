#!/bin/sh
# Reliability checks that follow the ordinary tests in CI:
#  1. the whole test suite built with AddressSanitizer and UBSan;
#  2. clang-tidy over every file of that build (.clang-tidy says which checks),
#     then over the game as the web build compiles it (emcmake), where the
#     browser's port and the code for emscripten alone are;
#  3. each fuzzer (sheets, score tables, scripts) for a bounded time.
# Any sanitizer report, clang-tidy finding, failing test or fuzzer finding
# fails the run. Warnings are errors in all three builds (CMakePresets.json).
#   scripts/ci-checks.sh
# Settings from the environment:
#   CI_CHECKS_BUILD  folder for the two build trees (default: build/ of the checkout)
#   FUZZ_SECONDS     time for each fuzzer (default 60)
#   JOBS             builds' and tests' jobs (default: scripts/jobs.sh)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
root=${CI_CHECKS_BUILD:-$here/build}
seconds=${FUZZ_SECONDS:-60}
jobs=$("$here/scripts/jobs.sh")
started=$(date +%s)

say() { echo "ci-checks: $*"; }
elapsed() { echo "$(( $(date +%s) - $1 )) s"; }

# --- Sanitizers -------------------------------------------------------------

# GCC here (the fuzzers below are clang's), so the house builds with both.
if command -v g++ >/dev/null 2>&1; then cxx=g++; else cxx=clang++; fi
san="$root/sanitize"
phase=$(date +%s)
say "building the test suite with AddressSanitizer and UBSan ($cxx) in $san"
# A tree made with another compiler would have its cache wiped, and the
# preset's settings with it: start that one afresh.
if [ -f "$san/CMakeCache.txt" ]; then
  cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$san/CMakeCache.txt")
  case "$cached" in
    "$cxx" | */"$cxx") ;;
    *) rm -f "$san/CMakeCache.txt" ;;
  esac
fi
cmake -S "$here" -B "$san" --preset asan -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
grep -q '^POPRANGE_SANITIZE:BOOL=ON' "$san/CMakeCache.txt" || { say "the build in $san is not sanitized"; exit 1; }
cmake --build "$san" -j "$jobs"

# --- Static checks ----------------------------------------------------------

# The same compile commands as the build above, every file at once.
if ! command -v run-clang-tidy >/dev/null 2>&1 || ! command -v clang-tidy >/dev/null 2>&1; then
  say "clang-tidy is not installed (apt-get install clang-tidy)"
  exit 1
fi
phase=$(date +%s)
say "running clang-tidy over the sources"
# The build's GCC-only options mean nothing to clang.
if ! run-clang-tidy -quiet -j "$jobs" -p "$san" -extra-arg=-Wno-unknown-warning-option \
  "^$here/(src|tests|tools|bench|fuzz|data)/" >"$san/clang-tidy.log" 2>&1; then
  grep -E '(warning|error):' "$san/clang-tidy.log" | sort -u || tail -40 "$san/clang-tidy.log"
  say "clang-tidy FOUND FAULTS (all of its output: $san/clang-tidy.log)"
  exit 1
fi
say "clang-tidy found nothing in $(elapsed "$phase")"

# The web build's compile commands, configured only; clang-tidy is given the
# target and the headers em++ would give clang.
if ! command -v emcmake >/dev/null 2>&1; then
  say "emscripten is not installed (apt-get install emscripten): the web port cannot be checked"
  exit 1
fi
phase=$(date +%s)
web="$root/web-tidy"
say "running clang-tidy over the web build's sources (emcmake, in $web)"
NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_PATH
zlib=$("$here/scripts/web-zlib.sh" "$root/web/deps")
png=$("$here/scripts/web-png.sh" "$root/web/deps" "$zlib")
emcmake cmake -S "$here" -B "$web" --preset web -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DZLIB_INCLUDE_DIR="$zlib/include" -DZLIB_LIBRARY="$zlib/lib/libz.a" \
  -DPNG_PNG_INCLUDE_DIR="$png/include" -DPNG_LIBRARY="$png/lib/libpng.a" >"$web.configure.log" 2>&1 ||
  { tail -20 "$web.configure.log"; say "the web build could not be configured"; exit 1; }
set --
skip=""
for flag in $(em++ --cflags); do
  # The code generator's options are no business of the checks.
  if [ -n "$skip" ]; then skip=""; continue; fi
  case "$flag" in -mllvm) skip=1; continue ;; esac
  set -- "$@" "-extra-arg=$flag"
done
# Two checks stay the native run's: exceptions are ignored in the web build
# (a throw ends the page), so none escapes main there; and clang-tidy 14
# takes the pictures' static constexpr sizes for dynamic initializers under
# the wasm target, which constants never are.
if ! run-clang-tidy -quiet -j "$jobs" -p "$web" -extra-arg=-Wno-unknown-warning-option "$@" \
  -checks=-bugprone-exception-escape,-bugprone-dynamic-static-initializers \
  "^$here/src/" >"$web/clang-tidy.log" 2>&1; then
  grep -E '(warning|error):' "$web/clang-tidy.log" | sort -u || tail -40 "$web/clang-tidy.log"
  say "clang-tidy FOUND FAULTS in the web build (all of its output: $web/clang-tidy.log)"
  exit 1
fi
say "clang-tidy found nothing in the web build in $(elapsed "$phase")"

# Leaks inside the system's display and sound libraries are theirs, not ours.
supp="$san/lsan.supp"
for lib in libSDL2 libX11 libxcb libXext libXi libXrandr libXcursor libXss libXfixes libXrender libdbus \
           libasound libpulse libGL libGLX libEGL libgallium libdrm libfontconfig libwayland libxkbcommon; do
  echo "leak:$lib"
done > "$supp"
# SDL unloads the X libraries it opened before the leak check runs, and a
# leak in a library no longer loaded cannot be told from one of ours. This
# keeps every library loaded to the end, so the suppressions above can work.
keep="$san/libkeep_loaded.so"
printf '%s\n' '// Keeps libraries loaded so that leak reports can name them.' \
  'extern "C" int dlclose(void*) { return 0; }' > "$san/keep_loaded.cpp"
"$cxx" -shared -fPIC -O2 "$san/keep_loaded.cpp" -o "$keep"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
say "running the sanitized test suite"
# The web build's tests are WebAssembly in Node and Chromium, no sanitizer's
# business; the ordinary suite runs them.
(cd "$san" && LD_PRELOAD="$keep" ctest --output-on-failure -j "$jobs" -LE web)
say "sanitized suite passed in $(elapsed "$phase")"
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

# --- Fuzzers ----------------------------------------------------------------

skip_fuzz() {
  say "fuzzers SKIPPED: $*"
  say "all checks done in $(elapsed "$started")"
  exit 0
}
command -v clang++ >/dev/null 2>&1 || skip_fuzz "clang++ is not installed (apt-get install clang libclang-rt-14-dev)"
fuzz="$root/fuzz"
mkdir -p "$fuzz"
probe="$fuzz/runtime_probe"
printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' \
  > "$probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$probe.cpp" -o "$probe" 2>/dev/null ||
  skip_fuzz "clang++ cannot link libFuzzer here; its runtime is missing (apt-get install libclang-rt-14-dev)"

phase=$(date +%s)
say "building the fuzzers in $fuzz"
if [ -f "$fuzz/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\{0,1\}clang++$' "$fuzz/CMakeCache.txt"; then
  rm -f "$fuzz/CMakeCache.txt"
fi
cmake -S "$here" -B "$fuzz" --preset fuzz >/dev/null
cmake --build "$fuzz" -j "$jobs" --target fuzz_sheet fuzz_score_table fuzz_script fuzz_recording fuzz_play \
  fuzz_board_upload

failed=""
for target in sheet score_table script recording play board_upload; do
  work="$fuzz/run/$target"            # what this run adds; the seeds stay as they are
  findings="$fuzz/findings/$target"
  log="$fuzz/run/$target.log"
  rm -rf "$work" "$findings"
  mkdir -p "$work" "$findings"
  set -- -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/"
  [ -f "$here/fuzz/$target.dict" ] && set -- "$@" -dict="$here/fuzz/$target.dict"
  # The board's upload path takes what the recording fuzzer takes.
  corpus="$here/fuzz/corpus/$target"
  [ "$target" = board_upload ] && corpus="$here/fuzz/corpus/recording"
  set -- "$@" "$work" "$corpus"
  [ -d "$here/tests/system/hostile/data/findings/$target" ] && set -- "$@" "$here/tests/system/hostile/data/findings/$target"
  say "fuzzing $target for $seconds s"
  if "$fuzz/fuzz/fuzz_$target" "$@" >"$log" 2>&1; then status=0; else status=$?; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
  cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | sed -n 's/.*\(cov: [0-9]*\).*\(ft: [0-9]*\).*\(corp: [^ ]*\).*/\1 \2 \3/p')
  say "  $target: ${runs:-?} runs (${rate:-?}/s), ${cov:-no coverage line}, peak ${rss:-?} MB"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    failed="$failed $target"
    say "  $target FOUND A FAULT (exit $status); inputs in $findings:"
    ls -l "$findings" || true
    grep -E 'ERROR|SUMMARY|Check[A-Za-z]*:|runtime error' "$log" | head -20 || true
    say "  reproduce: $fuzz/fuzz/fuzz_$target <input>; then add the input under tests/system/hostile/data/findings/$target/"
  fi
done
say "fuzzers ran in $(elapsed "$phase")"
say "all checks done in $(elapsed "$started")"
if [ -n "$failed" ]; then
  say "FAILED: findings from$failed"
  exit 1
fi
