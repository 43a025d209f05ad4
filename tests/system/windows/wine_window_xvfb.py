#!/usr/bin/env python3
"""The Windows build's window under Wine and Xvfb: it draws the game, a
click fires a shot (the recording has it), and Escape ends the program.

With "bare" after WORKDIR, the program is started as a double click starts
it, with no theme: its window says, under the message, which themes there
are and how to start one, in rows of text of their own.

usage: wine_window_xvfb.py WINE-RUN POPRANGE.EXE SHEET WORKDIR [bare]

WINE-RUN is scripts/wine-run.sh; SHEET (THEME.bmp) is played from
WORKDIR/gfx, made anew. Exit status: 0 good, 1 not, 77 skipped (no Xvfb,
xdotool, ImageMagick or Wine).
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from record_replay_xvfb import SKIP, log, start_xvfb, stop  # noqa: E402


def run(env, *args):
    return subprocess.run(list(args), env=env, timeout=20, capture_output=True, text=True)


def find_window(env, game, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline and game.poll() is None:
        found = run(env, "xdotool", "search", "--onlyvisible", "--name", "^poprange").stdout.split()
        if found:
            return found[0]
        time.sleep(0.3)
    return None


def colours_shown(env, window, path):
    """How many colours the window shows, from a grab of the X screen."""
    if run(env, "import", "-window", window, path).returncode != 0:
        return 0
    counted = run(env, "identify", "-format", "%k", path)
    return int(counted.stdout or "0")


def text_rows(env, window, path):
    """The bands of rows of the window that hold light pixels."""
    if run(env, "import", "-window", window, path).returncode != 0:
        return 0
    column = subprocess.run(["convert", path, "-colorspace", "gray", "-threshold", "50%", "-scale", "1x!",
                             "-depth", "8", "gray:-"], env=env, timeout=20, capture_output=True).stdout
    bands, inside = 0, False
    for value in column:
        if value > 0 and not inside:
            bands += 1
        inside = value > 0
    return bands


def bare(env, wine_run, exe, work):
    """No theme: the message and the help under it, then a key ends it."""
    err = open(os.path.join(work, "bare.err"), "wb")
    game = subprocess.Popen([wine_run, exe, "--data", work], env=env, stdout=err, stderr=err)
    try:
        window = find_window(env, game)
        if window is None:
            log("the window did not appear")
            return 1
        deadline = time.time() + 20
        rows = 0
        while time.time() < deadline and rows < 4:
            time.sleep(0.5)
            rows = text_rows(env, window, os.path.join(work, "bare.png"))
        if rows < 4:
            log("the window shows", rows, "rows of text, not the message and the help under it; see",
                os.path.join(work, "bare.png"))
            return 1
        run(env, "xdotool", "key", "--window", window, "space")
        game.wait(20)
    finally:
        stop(game)
    if game.returncode != 1:
        log("the missing sheet ended with status", game.returncode)
        return 1
    return 0


def main():
    if len(sys.argv) not in (5, 6):
        print(__doc__, file=sys.stderr)
        return 2
    wine_run, exe, sheet, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "gfx"))
    shutil.copy(sheet, os.path.join(work, "gfx"))
    theme = os.path.splitext(os.path.basename(sheet))[0]
    for tool in ("Xvfb", "xdotool", "import", "wine"):
        if subprocess.run(["sh", "-c", "command -v " + tool], stdout=subprocess.DEVNULL).returncode != 0:
            log("skipped:", tool, "is not installed")
            return SKIP
    xvfb, display = start_xvfb()
    if xvfb is None:
        log("skipped: Xvfb did not start")
        return SKIP
    game = None
    recording = os.path.join(work, "game.txt")
    if len(sys.argv) == 6:
        try:
            return bare(dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LC_ALL="C.UTF-8"), wine_run, exe,
                        work)
        finally:
            stop(xvfb)
    try:
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LC_ALL="C.UTF-8")
        err = open(os.path.join(work, "game.err"), "wb")
        game = subprocess.Popen([wine_run, exe, "--data", work, "--record-text", recording, "--scale", "2", theme],
                                env=env, stdout=err, stderr=err)
        window = find_window(env, game)
        if window is None:
            log("the window did not appear:", open(os.path.join(work, "game.err"), "rb").read().decode("utf-8", "replace"))
            return 1
        # Start-up types its text and builds the backdrop: wait for the game's picture.
        deadline = time.time() + 30
        shown = 0
        while time.time() < deadline and shown < 16:
            time.sleep(0.5)
            shown = colours_shown(env, window, os.path.join(work, "window.png"))
        if shown < 16:
            log("the window shows", shown, "colours, not the game")
            return 1
        run(env, "xdotool", "mousemove", "--window", window, "320", "200")
        time.sleep(0.5)
        run(env, "xdotool", "click", "--window", window, "1")
        time.sleep(0.5)
        run(env, "xdotool", "key", "--window", window, "Escape")
        game.wait(20)
    except subprocess.TimeoutExpired:
        log("the game did not end on Escape")
        return 1
    finally:
        stop(game)
        stop(xvfb)
    if game.returncode != 0:
        log("the game ended with status", game.returncode)
        return 1
    lines = open(recording, encoding="utf-8").read().splitlines()
    if not any(line.endswith("buttons left") for line in lines):
        log("the recording has no shot:", *lines[-8:])
        return 1
    if not any(line.endswith("key esc") for line in lines):
        log("the recording does not end on Escape:", *lines[-8:])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
