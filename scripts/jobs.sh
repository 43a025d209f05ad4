#!/bin/sh
# How many jobs a build or a test run of this checkout takes, for every script
# that builds: JOBS from the environment when it is set (on a machine shared
# with other builds), else one a core this process may use, but no more than
# one a GiB of memory (the largest test file takes over half a GiB to
# compile, the sanitizers' builds more), and at least one.
#   scripts/jobs.sh
set -eu

if [ -n "${JOBS:-}" ]; then
  case "$JOBS" in
    *[!0-9]* | 0*) echo "jobs.sh: JOBS is \"$JOBS\": it takes a whole number of jobs, 1 or more" >&2; exit 2 ;;
  esac
  echo "$JOBS"
  exit 0
fi
cores=$(nproc 2>/dev/null || echo 2)
gib=$(awk '/^MemTotal:/ { print int($2 / 1048576) }' /proc/meminfo 2>/dev/null || true)
jobs=$cores
[ -n "$gib" ] && [ "$gib" -lt "$jobs" ] && jobs=$gib
[ "$jobs" -lt 1 ] && jobs=1
echo "$jobs"
