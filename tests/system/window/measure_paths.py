#!/usr/bin/env python3
"""Measures the window game's CPU on each way to the screen (--renderer gpu,
surface and auto) and, where it is installed, Chocolate Doom's in a window
of the same size, under one Xvfb, interleaved run by run, and prints the
medians, ranges and ratios.

    tests/system/window/measure_paths.py BUILD/poprange [--runs 3] [--seconds 10]

Chocolate Doom needs an IWAD: Debian's freedoom package gives one. Needs
Xvfb; nothing else beyond Python's standard library.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure_desktop import SOURCE, cpu_seconds, start_xvfb  # noqa: E402

IWADS = ["/usr/share/games/doom/freedoom1.wad", "/usr/share/games/doom/freedoom2.wad",
         "/usr/share/games/doom/doom1.wad"]


def resident_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def measure(command, env, settle, seconds):
    """CPU (% of one core) and resident memory of a program over a stretch
    after it has settled."""
    err = tempfile.TemporaryFile()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=err)
    try:
        time.sleep(settle)
        if proc.poll() is not None:
            err.seek(0)
            raise SystemExit("%s ended early: %s" % (command[0], err.read().decode(errors="replace")[-400:]))
        wall0, cpu0 = time.monotonic(), cpu_seconds(proc.pid)
        time.sleep(seconds)
        cpu = (cpu_seconds(proc.pid) - cpu0) / (time.monotonic() - wall0) * 100
        return cpu, resident_kb(proc.pid)
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="poprange-paths-")
    server, display = start_xvfb(scratch)
    base = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=scratch,
                XDG_DATA_HOME=os.path.join(scratch, "user"))
    subjects = {}
    for path in ("gpu", "surface", "auto"):
        subjects["poprange " + path] = ([args.game, "--data", SOURCE, "--scale", "2", "--seed", "1",
                                         "--renderer", path, "RANGE"], base)
    doom = shutil.which("chocolate-doom") or shutil.which("chocolate-doom", path="/usr/games")
    iwad = next((w for w in IWADS if os.path.exists(w)), None)
    if doom and iwad:
        # Its demo loop in a 640 x 400 window, as the game's at scale 2.
        subjects["chocolate-doom"] = ([doom, "-iwad", iwad, "-window", "-width", "640", "-height", "400",
                                       "-nosound", "-nomusic", "-nograbmouse"], base)
    else:
        print("chocolate-doom or an IWAD is not installed (Debian: chocolate-doom freedoom): measuring the game alone")
    results = {name: [] for name in subjects}
    try:
        for run in range(args.runs):
            for name, (command, env) in subjects.items():
                results[name].append(measure(command, env, 3, args.seconds))
    finally:
        server.terminate()
        server.wait(5)

    peer = results.get("chocolate-doom")
    peer_cpu = statistics.median(c for c, _ in peer) if peer else None
    print("%d interleaved runs of %.0f s each, Xvfb %s" % (args.runs, args.seconds, display))
    print("%-18s %10s %16s %10s %s" % ("program", "CPU %", "range", "RSS MB", "x peer"))
    for name, runs in results.items():
        cpus = [c for c, _ in runs]
        cpu = statistics.median(cpus)
        rss = statistics.median(r for _, r in runs) / 1024
        ratio = "%.2f" % (cpu / peer_cpu) if peer_cpu else "-"
        print("%-18s %10.2f %7.2f - %6.2f %10.1f %s" % (name, cpu, min(cpus), max(cpus), rss, ratio))


if __name__ == "__main__":
    sys.exit(main())
