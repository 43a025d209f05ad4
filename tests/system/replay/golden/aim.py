#!/usr/bin/env python3
"""Writes the golden game scripts by playing them: each shot is aimed from
the trace of the game so far, then the game is played again with it.

usage: aim.py POPRANGE DATADIR OUTDIR

DATADIR holds gfx/GOLD.bmp, the test sheet (the replay tests leave one in
build/scratch/replay_golden_busy). The scripts only change when the game's
rules or the test sheet do; after that, rerun this and then the tests with
POPRANGE_UPDATE_GOLDEN=1.
"""

import json
import os
import random
import subprocess
import sys
import tempfile

SEED = 2024
RECOIL = 4  # frames from one shot until the next can fire


class Game:
    def __init__(self, exe, data):
        self.exe = exe
        self.data = data
        self.events = []  # (frame, text)

    def script(self, extra=()):
        # The start and the pace pinned, so that nothing but the rules moves the end.
        lines = ["seed %d" % SEED, "start 36001.3203125", "step 0.033333333333333333"]
        lines += ["at %d %s" % e for e in sorted(self.events + list(extra), key=lambda e: e[0])]
        return "\n".join(lines) + "\n"

    def trace(self, then=("key space", "key space")):
        """The frames of the whole game as trace objects."""
        extra = []
        with tempfile.TemporaryDirectory() as tmp:
            script = os.path.join(tmp, "s.txt")
            with open(script, "w") as f:
                f.write(self.script(extra) + "".join("then %s\n" % t for t in then))
            trace = os.path.join(tmp, "t.jsonl")
            subprocess.run([self.exe, "--headless", "--script", script, "--data", self.data, "--trace", trace,
                            "GOLD"], check=False, capture_output=True, timeout=120)
            with open(trace) as f:
                return [json.loads(l) for l in f.read().splitlines()[1:]]

    def shot(self, frame, x, y):
        self.events += [(frame, "mouse %d %d" % (2 * x, y)), (frame, "buttons left"), (frame + 1, "buttons none")]

    def reload(self, frame):
        self.events += [(frame, "buttons right"), (frame + 1, "buttons none")]


def boxes(frame):
    return [(t[0], t[1]) for t in frame["targets"]]


def inside(x, y, box):
    col, row = x - box[0], y - box[1]
    return 0 < col < 32 and 0 < row < 32


def free_spot(rng, frame):
    for _ in range(200):
        x, y = rng.randrange(4, 316), rng.randrange(4, 196)
        if not any(inside(x + dx, y + dy, b) for b in boxes(frame) for dx in (-2, 0, 2) for dy in (-2, 0, 2)):
            return x, y
    return None


def aimed_spot(rng, frame):
    up = [t for t in frame["targets"] if t[3] == 100]
    if not up:
        return None
    # Where two targets overlap one shot hits both.
    for a in up:
        for b in up:
            if a is not b:
                x, y = max(a[0], b[0]) + 8, max(a[1], b[1]) + 8
                if inside(x, y, a) and inside(x, y, b) and inside(x + 1, y + 1, a) and inside(x + 1, y + 1, b):
                    return x, y
    t = rng.choice(up)
    return t[0] + 16, t[1] + 16


def play(game, plan, last_shot_frame):
    """plan(rng, previous frame, number of shots so far) -> 'hit', 'miss', 'reload' or None.
    The game is the same up to the next new shot, so it is played again only after one."""
    rng = random.Random(SEED)
    frames = game.trace()
    frame_no = 8
    shots = 0
    while frame_no < min(last_shot_frame, len(frames)):
        prev = frames[frame_no - 1]
        what = plan(rng, prev, shots)
        spot = None
        if what == "reload" and prev["ammo"] == 0:
            game.reload(frame_no)
            frames = game.trace()
            frame_no += 2
            continue
        if what in ("hit", "miss") and prev["ammo"] > 0 and prev["recoil"] == [0, 0, 0]:
            spot = aimed_spot(rng, prev) if what == "hit" else free_spot(rng, prev)
        if spot:
            game.shot(frame_no, *spot)
            frames = game.trace()
            shots += 1
            frame_no += RECOIL + rng.randrange(0, 6)
        else:
            frame_no += 1


def main():
    exe, data, out = sys.argv[1:4]

    # Eleven shots, every one into empty ground.
    missed = Game(exe, data)
    play(missed, lambda rng, f, n: "miss" if rng.random() < 0.05 else None, 2600)
    end = missed.trace()
    assert end[-1]["score"] == 0 and end[-1]["ammo"] == 0, "a shot hit"
    with open(os.path.join(out, "missed.txt"), "w") as f:
        f.write("# Every shot misses: no score, no place in the table.\n" + missed.script() +
                "then key space\nthen key space\n")

    # Hits in runs, now and then a miss, and a reload whenever the magazine is empty.
    busy = Game(exe, data)
    play(busy, lambda rng, f, n: "reload" if f["ammo"] == 0 else ("miss" if rng.random() < 0.12 else "hit"), 2650)
    end = busy.trace()
    with open(os.path.join(out, "busy.txt"), "w") as f:
        f.write("# Runs of hits, two targets at one shot, misses and reloads; an empty name.\n" +
                busy.script() + "then key enter\nthen key space\n")

    # A few hits; a key left in the buffer when the time is up starts the name.
    place = Game(exe, data)
    play(place, lambda rng, f, n: "hit" if n < 5 and rng.random() < 0.1 else None, 1500)
    last = len(place.trace()) - 1
    place.events.append((last - 1, "type AB"))
    with open(os.path.join(out, "place.txt"), "w") as f:
        f.write("# A place in the table: B waits in the buffer through the wait, J ends it;\n"
                "# OX comes in one go and the backspace takes the X. The name is BJOE.\n" + place.script() +
                "then key J\nthen type OX\nthen key backspace\nthen key E\nthen key enter\nthen key space\n")
    print("busy: score", end[-1]["score"], "frames", len(end))


if __name__ == "__main__":
    main()
