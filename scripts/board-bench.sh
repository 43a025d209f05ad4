#!/bin/sh
# Measures poprange-board with wrk (docs/board.md, Measured): whole games
# verified a second (HTTP and the database included) per core of CPU the
# board used, and board reads at a held 1,000 requests a second with their
# 99th percentile; on SQLite and on a PostgreSQL 15 started here for the run.
#   scripts/board-bench.sh [BUILD]      (default build/; needs wrk and postgresql)
# Settings from the environment: SECONDS_EACH (default 20), WORKERS (default 4).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${SECONDS_EACH:-20}
workers=${WORKERS:-4}
pgbin=/usr/lib/postgresql/15/bin
command -v wrk >/dev/null || { echo "board-bench: wrk is not installed (apt-get install wrk)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/poprange-board-bench-XXXXXX")
board_pid=""
pg_started=""
finish() {
  [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null && wait "$board_pid" 2>/dev/null
  [ -n "$pg_started" ] && $as_pg "$pgbin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT INT TERM

# A real game: the busiest golden script, played on the shipped RANGE sheet.
mkdir -p "$work/data/gfx"
cp "$here/gfx/RANGE.bmp" "$work/data/gfx/"
"$build/poprange" --headless --data "$work/data" --script "$here/tests/system/replay/golden/busy.txt" \
  --record "$work/game.rec" RANGE >/dev/null

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

serve() {  # DATABASE
  "$build/poprange-board" --listen 127.0.0.1:0 --database "$1" --data "$here" --workers "$workers" \
    --queue 1000 --sends-per-minute 0 >"$work/board.out" 2>"$work/board.err" &
  board_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's|.*serving http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/board.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  cat "$work/board.err" >&2
  exit 1
}

measure() {  # NAME DATABASE
  serve "$2"
  url="http://127.0.0.1:$port"
  before=$(cpu_ticks "$board_pid")
  GAME="$work/game.rec" wrk -t 4 -c $((workers * 2)) -d "${seconds}s" -s "$here/bench/board/send_game.lua" \
    "$url/api/games" >"$work/send.txt"
  after=$(cpu_ticks "$board_pid")
  games=$(sed -n 's/^Requests\/sec: *//p' "$work/send.txt")
  bad=$(sed -n 's/.*Non-2xx or 3xx responses: *//p' "$work/send.txt")
  hz=$(getconf CLK_TCK)
  awk -v g="$games" -v s="$seconds" -v t=$((after - before)) -v hz="$hz" -v n="$1" -v w="$workers" -v b="${bad:-0}" \
    'BEGIN { cores = t / hz / s; printf "%s: %.0f games a second with %d workers, %.2f cores busy: %.1f games a second per core (%s refused)\n", n, g, w, cores, g / cores, b }'
  RATE=1000 CONNECTIONS=10 TARGET=/api/boards/RANGE wrk -t 2 -c 10 -d "${seconds}s" --latency \
    -s "$here/bench/board/read_board.lua" "$url" >"$work/read.txt"
  rate=$(sed -n 's/^Requests\/sec: *//p' "$work/read.txt")
  p50=$(awk '$1 == "50%" { print $2 }' "$work/read.txt")
  p99=$(awk '$1 == "99%" { print $2 }' "$work/read.txt")
  echo "$1: board reads at $rate a second: median $p50, 99th percentile $p99"
  RATE=1000 CONNECTIONS=10 TARGET=/ wrk -t 2 -c 10 -d "${seconds}s" --latency \
    -s "$here/bench/board/read_board.lua" "$url" >"$work/page.txt"
  rate=$(sed -n 's/^Requests\/sec: *//p' "$work/page.txt")
  p99=$(awk '$1 == "99%" { print $2 }' "$work/page.txt")
  echo "$1: the page of boards at $rate a second: 99th percentile $p99"
  kill "$board_pid"
  wait "$board_pid" 2>/dev/null || true
  board_pid=""
}

echo "$(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
measure SQLite "sqlite:$work/board.db"

if [ -x "$pgbin/initdb" ]; then
  as_pg=""
  if [ "$(id -u)" = 0 ]; then
    chown nobody "$work"
    as_pg="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  fi
  $as_pg "$pgbin/initdb" -D "$work/pg" -U board --auth=trust -E UTF8 >/dev/null
  $as_pg "$pgbin/pg_ctl" -D "$work/pg" -w -l "$work/pg.log" \
    -o "-k $work -c listen_addresses= -p 5432 -c max_connections=200" start >/dev/null
  pg_started=1
  measure PostgreSQL "postgresql://board@/postgres?host=$work&port=5432"
else
  echo "PostgreSQL: not measured ($pgbin/initdb is missing: apt-get install postgresql)"
fi
