#!/usr/bin/env python3
"""Measures the window game's CPU on each way to the screen (--renderer gpu,
surface and auto) and, where it is installed, Chocolate Doom's in a window
of the same size, under one Xvfb, interleaved run by run, and prints the
medians, ranges and ratios.

    tests/system/window/measure_paths.py BUILD/poprange [--before OLD/poprange] [--runs 3] [--seconds 10]

Each program's CPU is counted with the X server's over the same stretch, and
its peak memory (VmHWM) beside what it holds at the end. --before measures
another build of the game too, in the same turns.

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


def status_kb(pid, field):
    for line in open("/proc/%d/status" % pid):
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def measure(command, env, settle, seconds, server):
    """CPU (% of one core) of a program and of the X server over a stretch
    after it has settled, and its resident and peak memory."""
    err = tempfile.TemporaryFile()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=err)
    try:
        time.sleep(settle)
        if proc.poll() is not None:
            err.seek(0)
            raise SystemExit("%s ended early: %s" % (command[0], err.read().decode(errors="replace")[-400:]))
        wall0, cpu0, x0 = time.monotonic(), cpu_seconds(proc.pid), cpu_seconds(server.pid)
        time.sleep(seconds)
        wall = time.monotonic() - wall0
        cpu = (cpu_seconds(proc.pid) - cpu0) / wall * 100
        xcpu = (cpu_seconds(server.pid) - x0) / wall * 100
        return cpu, xcpu, status_kb(proc.pid, "VmRSS"), status_kb(proc.pid, "VmHWM")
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
    parser.add_argument("--before", help="another build of the game, measured in the same turns")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="poprange-paths-")
    server, display = start_xvfb(scratch)
    base = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=scratch,
                XDG_DATA_HOME=os.path.join(scratch, "user"))
    subjects = {}
    builds = [("", args.game)] + ([("before ", args.before)] if args.before else [])
    for path in ("gpu", "surface", "auto"):
        for label, game in builds:
            subjects[label + "poprange " + path] = ([game, "--data", SOURCE, "--scale", "2", "--seed", "1",
                                                     "--renderer", path, "RANGE"], base)
    doom = shutil.which("chocolate-doom") or shutil.which("chocolate-doom", path="/usr/games")
    iwad = next((w for w in IWADS if os.path.exists(w)), None)
    if doom and iwad:
        # Its demo loop in a 640 x 400 window, as the game's at scale 2, with
        # the README's settings: no aspect correction, so 640 x 400 is what
        # it draws.
        config = os.path.join(scratch, "chocolate-doom.cfg")
        with open(config, "w") as f:
            f.write("fullscreen 0\naspect_ratio_correct 0\nwindow_width 640\nwindow_height 400\n")
        subjects["chocolate-doom"] = ([doom, "-iwad", iwad, "-window", "-width", "640", "-height", "400",
                                       "-extraconfig", config, "-nosound", "-nomusic", "-nograbmouse"], base)
    else:
        print("chocolate-doom or an IWAD is not installed (Debian: chocolate-doom freedoom): measuring the game alone")
    results = {name: [] for name in subjects}
    try:
        for run in range(args.runs):
            for name, (command, env) in subjects.items():
                results[name].append(measure(command, env, 3, args.seconds, server))
    finally:
        server.terminate()
        server.wait(5)

    peer = results.get("chocolate-doom")
    peer_cpu = statistics.median(r[0] for r in peer) if peer else None
    print("%d interleaved runs of %.0f s each, Xvfb %s" % (args.runs, args.seconds, display))
    print("%-25s %8s %16s %8s %8s %8s %s" % ("program", "CPU %", "range", "Xvfb %", "RSS MB", "peak MB", "x peer"))
    for name, runs in results.items():
        cpus = [r[0] for r in runs]
        cpu = statistics.median(cpus)
        xcpu = statistics.median(r[1] for r in runs)
        rss = statistics.median(r[2] for r in runs) / 1024
        peak = statistics.median(r[3] for r in runs) / 1024
        ratio = "%.2f" % (cpu / peer_cpu) if peer_cpu else "-"
        print("%-25s %8.2f %7.2f - %6.2f %8.2f %8.1f %8.1f %s" % (name, cpu, min(cpus), max(cpus), xcpu, rss, peak,
                                                                  ratio))


if __name__ == "__main__":
    sys.exit(main())
