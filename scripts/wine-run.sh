#!/bin/sh
# Runs a Windows program under Wine for the Windows build (its tools, its
# tests), quietly, in a Wine folder of the build's own: WINEPREFIX, when not
# set, is the folder "wine" beside the build's CMakeCache.txt.
#   scripts/wine-run.sh PROGRAM.exe [ARG...]
set -eu
if [ -z "${WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ "$dir" = / ] && dir=$(cd "$(dirname "$1")" && pwd)
  WINEPREFIX="$dir/wine"
fi
WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX WINEDEBUG
# The first start makes the folder; its messages say nothing of the program.
[ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1 || true
exec wine "$@"
