#!/usr/bin/env python3
"""Records a game headless, then watches the recording in the window under
Xvfb: the arrows and Space steer it (the title says so), and it ends on the
picture the game ended on, in the window (its F12 screenshot) and in
--screenshot. Nothing is written to the table or the kept recordings.

usage: watch_replay_xvfb.py POPRANGE WORKDIR THEME SCRIPT

WORKDIR must hold gfx/THEME.bmp; SCRIPT is the game to record. Exit status:
0 same, 1 different or broken, 77 skipped (no Xvfb, no xdotool, or a build
without a window).
"""

import glob
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_replay_xvfb import SKIP, log, start_xvfb, stop  # noqa: E402

TITLE = "poprange \u2014 Replay"


class Window:
    def __init__(self, env, window):
        self.env = env
        self.window = window

    def title(self):
        return subprocess.run(["xdotool", "getwindowname", self.window], env=self.env, timeout=10,
                              capture_output=True, text=True).stdout.strip()

    def key(self, *names):
        subprocess.run(["xdotool", "key", "--window", self.window, *names], env=self.env, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_title(self, want, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.title() == want:
                return True
            time.sleep(0.1)
        log("the title is", repr(self.title()), "not", repr(want))
        return False


def find_window(env, game, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline and game.poll() is None:
        found = subprocess.run(["xdotool", "search", "--classname", "poprange"], env=env, timeout=10,
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    return None


def read(path):
    with open(path, "rb") as f:
        return f.read()


def snapshot(folder):
    """Every file under folder with its bytes."""
    files = {}
    for path in glob.glob(os.path.join(folder, "**"), recursive=True):
        if os.path.isfile(path):
            files[os.path.relpath(path, folder)] = read(path)
    return files


def steer(win):
    """The viewer's keys, each answered by the title."""
    steps = [(["Right"], TITLE + " 2x"), (["Left", "Left"], TITLE + " 1/2x"),
             (["space"], TITLE + " paused: Space goes on"), (["space"], TITLE + " 1/2x"),
             (["Right", "Right", "Right", "Right", "Right"], TITLE + " 8x")]
    for keys, title in steps:
        win.key(*keys)
        if not win.wait_title(title, 5):
            return False
    return True


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    exe, work, theme, script = sys.argv[1:]
    for tool in ("Xvfb", "xdotool"):
        if subprocess.run(["sh", "-c", "command -v " + tool], stdout=subprocess.DEVNULL).returncode != 0:
            log("skipped:", tool, "is not installed")
            return SKIP
    recording = os.path.join(work, "game.rec")
    game_png = os.path.join(work, "game.png")
    replay_png = os.path.join(work, "replay.png")
    recorded = subprocess.run([exe, "--headless", "--script", script, "--data", work, "--record", recording,
                               "--screenshot", game_png, theme], timeout=60, capture_output=True, text=True)
    if recorded.returncode != 0:
        log("the game did not record:", recorded.stderr.strip())
        return 1
    before = snapshot(os.path.join(work, "high"))

    xvfb, display = start_xvfb()
    if xvfb is None:
        log("skipped: Xvfb did not start")
        return SKIP
    game = None
    xdg = os.path.join(work, "xdg")
    try:
        # The titles are UTF-8; the X tools read them in a UTF-8 locale.
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="x11",
                   XDG_DATA_HOME=xdg, LC_ALL="C.UTF-8")
        err = open(os.path.join(work, "replay.err"), "wb")
        game = subprocess.Popen([exe, "--replay", recording, "--data", work, "--scale", "2",
                                 "--screenshot", replay_png], env=env, stdout=err, stderr=err)
        window = find_window(env, game)
        if window is None:
            err.close()
            message = read(os.path.join(work, "replay.err")).decode(errors="replace")
            if game.poll() is not None and "no window" in message:
                log("skipped: this build has no window")
                return SKIP
            log("the window did not appear:", message.strip())
            return 1
        win = Window(env, window)
        if not win.wait_title(TITLE, 5) or not steer(win):
            return 1
        # 8x: the 90 seconds in about 12, then the waits of the table.
        if not win.wait_title(TITLE + " over: click or press a key", 60):
            return 1
        win.key("F12")
        shots = []
        deadline = time.time() + 10
        while not shots and time.time() < deadline:
            time.sleep(0.2)
            # The game's own picture, not the copy at the window's scale beside it.
            shots = [p for p in glob.glob(os.path.join(xdg, "**", "screenshots", "*.png"), recursive=True)
                     if not re.search(r"-[0-9]+x\.png$", p)]
        win.key("space")
        game.wait(10)
        if game.returncode != 0:
            log("the replay ended with status", game.returncode)
            return 1
    finally:
        stop(game)
        stop(xvfb)

    ok = True
    if not shots:
        log("no F12 screenshot of the window")
        ok = False
    elif read(shots[0]) != read(game_png):
        log("the window's last picture differs from the game's:", shots[0], game_png)
        ok = False
    if read(replay_png) != read(game_png):
        log("the replay's --screenshot differs from the game's")
        ok = False
    if snapshot(os.path.join(work, "high")) != before:
        log("the replay changed the table or the kept recordings")
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
