#!/usr/bin/env python3
"""Plays a whole game in the window under Xvfb, recording it, then replays the
recording headless and compares the two runs: every trace line, the last
picture and the score table, byte for byte; --verify takes the recording too,
and the window's last frame shows 0 seconds left. The wait after the table ends with a click, which the recording keeps as a
key without a character.

usage: record_replay_xvfb.py POPRANGE WORKDIR THEME

WORKDIR must hold window/gfx/THEME.bmp and headless/gfx/THEME.bmp (the same
sheet). The pointer is driven with xdotool and aims at the targets the
window's own trace shows. Exit status: 0 same, 1 different or broken, 77
skipped (no Xvfb, no xdotool, or a build without a window).
"""

import glob
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77
SCALE = 2  # the window is 640 x 400 and the picture fills it


def log(*words):
    print("xvfb:", *words, flush=True)


def start_xvfb():
    """Starts Xvfb on a free display; returns (process, display)."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    text = b""
    deadline = time.time() + 15
    os.set_blocking(read_end, False)
    while time.time() < deadline and not text.endswith(b"\n"):
        try:
            chunk = os.read(read_end, 64)
            if chunk == b"":
                break
            text += chunk
        except BlockingIOError:
            if proc.poll() is not None:
                break
            time.sleep(0.05)
    os.close(read_end)
    if not text.strip().isdigit():
        stop(proc)
        return None, None
    return proc, ":" + text.strip().decode()


def stop(proc, wait=5):
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(wait)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(wait)


class Pointer:
    def __init__(self, env, window):
        self.env = env
        self.window = window

    def run(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def move(self, x, y):
        """To picture pixel (x, y)."""
        self.run("mousemove", "--window", self.window, str(SCALE * x + 1), str(SCALE * y + 1))

    def click(self, button, hold=0.06):
        self.run("mousedown", str(button))
        time.sleep(hold)
        self.run("mouseup", str(button))

    def key(self, name):
        self.run("key", name)


class TraceTail:
    """Reads the lines the game has written so far into its trace: the
    temporary it writes beside the trace's name (NAME.xxxxxx.tmp) until the
    game ends."""

    def __init__(self, trace):
        self.trace = trace
        self.path = None
        self.offset = 0
        self.last = None
        self.size_seen = -1
        self.size_since = time.time()

    def poll(self):
        if self.path is None:
            found = glob.glob(glob.escape(self.trace) + ".[a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9].tmp")
            if not found:
                return self.last
            self.path = found[0]
        try:
            size = os.path.getsize(self.path)
        except OSError:
            return self.last
        if size != self.size_seen:
            self.size_seen = size
            self.size_since = time.time()
        with open(self.path, "rb") as f:
            f.seek(self.offset)
            data = f.read()
        end = data.rfind(b"\n")
        if end < 0:
            return self.last
        self.offset += end + 1
        for line in data[:end].split(b"\n"):
            try:
                obj = json.loads(line)
            except ValueError:
                continue
            if "frame" in obj:
                self.last = obj
        return self.last

    def quiet_for(self):
        return time.time() - self.size_since


def play(pointer, tail, started):
    """Shoots at what is up until the game is over (the trace stops growing)."""
    rng = random.Random(8)
    pressed_key = False
    shots = reloads = 0
    while True:
        elapsed = time.time() - started
        frame = tail.poll()
        if elapsed > 84 and tail.quiet_for() > 2.0:
            break
        if elapsed > 110:
            break
        if elapsed > 86:
            time.sleep(0.2)  # the last seconds: keep still, so no shot is cut off
            continue
        if frame and frame["ammo"] == 0 and reloads < 4:
            pointer.click(3)
            reloads += 1
        elif frame and frame["targets"] and rng.random() < 0.8:
            up = [t for t in frame["targets"] if t[3] == 100] or frame["targets"]
            t = rng.choice(up)
            pointer.move(min(319, t[0] + 16), min(199, t[1] + 16))
            pointer.click(1)
            shots += 1
        else:
            pointer.move(rng.randrange(320), rng.randrange(200))
            pointer.click(1)
            shots += 1
        if not pressed_key and elapsed > 20:
            pointer.key("q")  # a key during play is taken and ignored
            pressed_key = True
        time.sleep(0.15)
    log("shots", shots, "reloads", reloads, "last frame", tail.last and tail.last["frame"])


def finish_waits(pointer, game):
    """The wait after the game, the name entry and the wait after the table."""
    pointer.key("J")  # ends the first wait and stays: the name's first letter
    time.sleep(0.5)
    pointer.key("O")
    pointer.key("E")
    time.sleep(0.3)
    pointer.key("Return")
    for _ in range(20):
        time.sleep(1.0)
        if game.poll() is not None:
            return True
        pointer.click(1)  # a click ends the wait after the table, as a key without a character
    return game.poll() is not None


def same_files(a, b, what):
    with open(a, "rb") as f:
        x = f.read()
    with open(b, "rb") as f:
        y = f.read()
    if x != y:
        log(what, "differ:", a, b)
        return False
    return True


def ends_on_nought(line):
    """A real game's last frame shows 0 seconds left: its digits and its time
    test read the clock at one moment, so the frame that ends the game is the
    one whose digits reached 0, but for a second that began between the two
    readings."""
    last = json.loads(line)
    if last["secondsLeft"] == 0:
        return True
    if int(last["clockDraw"]) != int(last["clockTest"]):
        log("the last frame shows", last["secondsLeft"], "seconds: a second began between its readings")
        return True
    log("the last frame shows", last["secondsLeft"], "seconds left, not 0:", line[:200])
    return False


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    exe, work, theme = sys.argv[1:]
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            log("skipped:", tool, "is not installed")
            return SKIP
    window_data = os.path.join(work, "window")
    headless_data = os.path.join(work, "headless")
    recording = os.path.join(work, "game.txt")
    window_trace = os.path.join(work, "window.jsonl")
    headless_trace = os.path.join(work, "headless.jsonl")
    window_png = os.path.join(work, "window.png")
    headless_png = os.path.join(work, "headless.png")

    xvfb, display = start_xvfb()
    if xvfb is None:
        log("skipped: Xvfb did not start")
        return SKIP
    game = None
    try:
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="x11")
        err = open(os.path.join(work, "window.err"), "wb")
        game = subprocess.Popen(
            [exe, "--data", window_data, "--fps", "30", "--scale", str(SCALE), "--record", recording,
             "--trace", window_trace, "--screenshot", window_png, theme],
            env=env, stdout=err, stderr=err)
        window = None
        deadline = time.time() + 20
        while time.time() < deadline and game.poll() is None:
            found = subprocess.run(["xdotool", "search", "--class", "^poprange$"], env=env, timeout=10,
                                   capture_output=True, text=True).stdout.split()
            if found:
                window = found[0]
                break
            time.sleep(0.2)
        if window is None:
            err.close()
            with open(os.path.join(work, "window.err"), "rb") as f:
                message = f.read().decode(errors="replace")
            if game.poll() is not None and "no window" in message:
                log("skipped: this build has no window")
                return SKIP
            log("the window did not appear:", message.strip())
            return 1
        started = time.time()
        pointer = Pointer(env, window)
        pointer.move(160, 100)
        play(pointer, TraceTail(window_trace), started)
        if not finish_waits(pointer, game):
            log("the game did not end after the waits")
            return 1
        log("window run ended with status", game.returncode)
    finally:
        stop(game)
        stop(xvfb)

    replay = subprocess.run(
        [exe, "--headless", "--script", recording, "--data", headless_data, "--trace", headless_trace,
         "--screenshot", headless_png, theme], timeout=120, capture_output=True, text=True)
    if replay.returncode != game.returncode:
        log("the replay ended with status", replay.returncode, "not", game.returncode, replay.stderr.strip())
        return 1
    with open(window_trace) as f:
        window_lines = f.read().splitlines()
    with open(headless_trace) as f:
        headless_lines = f.read().splitlines()
    log("frames", len(window_lines) - 1, "last", window_lines[-1][:160])
    if window_lines[-1] != headless_lines[-1]:
        log("the last trace lines differ:\n  window   ", window_lines[-1], "\n  headless ", headless_lines[-1])
        return 1
    if not ends_on_nought(window_lines[-1]):
        return 1
    verify = subprocess.run([exe, "--verify", recording, "--data", headless_data], timeout=120,
                            capture_output=True, text=True)
    if verify.returncode != 0:
        log("--verify refuses the window's recording:", verify.stdout.strip(), verify.stderr.strip())
        return 1
    ok = same_files(window_trace, headless_trace, "the traces")
    ok = same_files(window_png, headless_png, "the last pictures") and ok
    table = os.path.join("high", theme + ".dat")
    ok = same_files(os.path.join(window_data, table), os.path.join(headless_data, table), "the tables") and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
