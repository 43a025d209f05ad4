#!/bin/bash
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
# The first program of a folder starts its server and services (services.exe,
# explorer.exe, ...), and they keep that program's descriptors until the
# folder has been idle a while: whoever reads the program's output to its end
# (CTest, a test's pipe) waits for every other program of the folder, past
# its deadline, and gets what the services print. So they are started here,
# on /dev/null and with no other descriptor of the caller's, and the server
# stays 5 s after the last program, long enough for this one to find them.
# With the folder in use this costs 0.1 s. The first start of all makes the
# folder; its messages say nothing of the program.
(
  for fd in /proc/$BASHPID/fd/*; do
    n=${fd##*/}
    if [ "$n" -gt 2 ]; then eval "exec $n>&-"; fi
  done
  [ -d "$WINEPREFIX" ] || wineboot --init || true
  wineserver -p5 || true
  wine cmd.exe /c exit
) </dev/null >/dev/null 2>&1 || true
exec wine "$@"
