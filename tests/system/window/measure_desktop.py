#!/usr/bin/env python3
"""Measures the desktop game under Xvfb: CPU use at a steady pace, the lag from
a pointer move to the crosshair on screen, and the frame timing the game
reports itself (POPRANGE_SDL_TIMING).

    tests/system/window/measure_desktop.py BUILD/poprange [--fps 30] [--seconds 20] [--moves 60]

Needs Xvfb and libX11; nothing else beyond Python's standard library.
"""
import argparse
import ctypes
import ctypes.util
import os
import random
import re
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
SCALE = 2


class ClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_char_p), ("res_class", ctypes.c_char_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class X:
    """The few Xlib calls needed: find the window, warp the pointer, read pixels."""

    def __init__(self, display):
        self.lib = ctypes.CDLL(ctypes.util.find_library("X11"))
        lib = self.lib
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XGetImage.restype = ctypes.POINTER(XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XGetClassHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ClassHint)]
        self.dpy = lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open display " + display)

    def find_window(self, name):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.lib.XQueryTree(self.dpy, self.lib.XDefaultRootWindow(self.dpy), ctypes.byref(root),
                            ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count))
        found = None
        # By class: the game writes its title as UTF-8, which XFetchName may not read.
        for i in range(count.value):
            hint = ClassHint()
            if self.lib.XGetClassHint(self.dpy, children[i], ctypes.byref(hint)) and hint.res_name == name.encode():
                found = children[i]
        return found

    def warp(self, window, x, y):
        self.lib.XWarpPointer(self.dpy, 0, window, 0, 0, 0, 0, x, y)
        self.lib.XSync(self.dpy, 0)

    def pixels(self, window, x, y, w, h):
        """Rows of (r, g, b) from a 24-bit window."""
        image = self.lib.XGetImage(self.dpy, window, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        im = image.contents
        raw = ctypes.string_at(im.data, im.bytes_per_line * h)
        rows = []
        for j in range(h):
            row = raw[j * im.bytes_per_line:j * im.bytes_per_line + 4 * w]
            rows.append([(row[4 * i + 2], row[4 * i + 1], row[4 * i]) for i in range(w)])
        self.lib.XFree(im.data)
        self.lib.XFree(image)
        return rows


def read_sheet(path):
    """Palette (as the game shows it) and pixels of a 320 x 200, 8-bit BMP."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    header = struct.unpack_from("<I", data, 14)[0]
    height = struct.unpack_from("<i", data, 22)[0]
    palette = []
    for k in range(256):
        b, g, r = data[14 + header + 4 * k:14 + header + 4 * k + 3]
        palette.append(tuple((v // 4) << 2 | (v // 4) >> 4 for v in (r, g, b)))
    pixels = {}
    for y in range(200):
        row = offset + (199 - y if height > 0 else y) * 320
        for x in range(320):
            pixels[x, y] = data[row + x]
    return palette, pixels


def start_xvfb(scratch):
    for number in range(140, 240):
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-nolisten", "tcp", "-noreset", "-displayfd",
                                   str(write_end), "-screen", "0", "1024x768x24"], pass_fds=[write_end],
                                  stdout=subprocess.DEVNULL, stderr=open(os.path.join(scratch, "xvfb.err"), "w"))
        os.close(write_end)
        answer = os.read(read_end, 16)
        os.close(read_end)
        if answer.strip():
            return server, ":%d" % number
        server.wait()
    raise SystemExit("no free display")


def cpu_seconds(pid, thread=None):
    """User plus system time of a process and all its threads (or of one
    thread), in seconds."""
    path = "/proc/%d/stat" % pid if thread is None else "/proc/%d/task/%d/stat" % (pid, thread)
    fields = open(path).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--fps", type=int, default=30)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--moves", type=int, default=60)
    args = parser.parse_args()

    palette, sheet = read_sheet(os.path.join(SOURCE, "gfx", "RANGE.bmp"))
    # Pixels of the crosshair's bars left and right of the aim point that are
    # opaque in the resting picture and in both recoil pictures.
    bar = [dx for dx in list(range(-14, -6)) + list(range(7, 15))]
    bar_colour = {dx: palette[sheet[33 * 6 + 16 + dx, 15]] for dx in bar}

    scratch = tempfile.mkdtemp(prefix="poprange-measure-")
    server, display = start_xvfb(scratch)
    game = None
    try:
        env = dict(os.environ, DISPLAY=display, POPRANGE_SDL_TIMING="1", SDL_AUDIODRIVER="dummy",
                   XDG_DATA_HOME=os.path.join(scratch, "user"))
        err = open(os.path.join(scratch, "game.err"), "w")
        game = subprocess.Popen([args.game, "--data", SOURCE, "--scale", str(SCALE), "--seed", "1", "--fps",
                                 str(args.fps), "RANGE"], env=env, stdout=subprocess.DEVNULL, stderr=err)
        x = X(display)
        deadline = time.monotonic() + 10
        window = None
        while window is None and time.monotonic() < deadline:
            time.sleep(0.05)
            window = x.find_window("poprange")
        if window is None:
            raise SystemExit("no window")

        points = [(130, 75), (190, 120)]  # game pixels, clear of the panels' corners

        def crosshair_at(point):
            gx, gy = point
            rows = x.pixels(window, (gx - 14) * SCALE, gy * SCALE - 2, 29 * SCALE, 1)
            if rows is None:
                return False
            hits = sum(1 for dx in bar if rows[0][(dx + 14) * SCALE] == bar_colour[dx])
            return hits >= len(bar) - 1

        x.warp(window, points[0][0] * SCALE, points[0][1] * SCALE)
        deadline = time.monotonic() + 15
        while not crosshair_at(points[0]):
            if time.monotonic() > deadline:
                raise SystemExit("the game never showed the crosshair")
            time.sleep(0.02)
        time.sleep(0.5)

        # CPU over a still stretch of play.
        wall0, game0, main0 = time.monotonic(), cpu_seconds(game.pid), cpu_seconds(game.pid, game.pid)
        server0 = cpu_seconds(server.pid)
        time.sleep(args.seconds)
        wall = time.monotonic() - wall0
        game_cpu = (cpu_seconds(game.pid) - game0) / wall * 100
        main_cpu = (cpu_seconds(game.pid, game.pid) - main0) / wall * 100
        server_cpu = (cpu_seconds(server.pid) - server0) / wall * 100

        # Lag: warp the pointer, then read the window until the crosshair is there.
        lags, grabs = [], []
        for i in range(args.moves):
            target = points[(i + 1) % 2]
            time.sleep(0.15 + random.random() / max(args.fps, 1))
            before = time.monotonic()
            x.warp(window, target[0] * SCALE, target[1] * SCALE)
            moved = time.monotonic()
            while True:
                grab_start = time.monotonic()
                seen = crosshair_at(target)
                grab_end = time.monotonic()
                grabs.append(grab_end - grab_start)
                if seen:
                    break
                if grab_end - moved > 2:
                    raise SystemExit("the crosshair did not follow the pointer")
            lags.append((grab_end - before + grab_start - moved) / 2 * 1000)
        game.send_signal(signal.SIGTERM)
        game.wait(5)
        game = None
        err.close()

        period = 1000 / args.fps if args.fps > 0 else float("nan")
        print("fps %d, %.0f s still: game %.1f %% of one core (its main thread %.1f %%), Xvfb %.1f %%" %
              (args.fps, wall, game_cpu, main_cpu, server_cpu))
        lags.sort()
        print("pointer move to crosshair on screen, %d moves: mean %.1f ms (%.2f frames), median %.1f ms, "
              "min %.1f ms, max %.1f ms; one window read %.2f ms" %
              (len(lags), statistics.mean(lags), statistics.mean(lags) / period, statistics.median(lags),
               lags[0], lags[-1], statistics.mean(grabs) * 1000))
        report = open(os.path.join(scratch, "game.err")).read()
        blocks = re.findall(r"poprange: the last \d+ frames.*?(?=poprange: the last|\Z)", report, re.S)
        if blocks:
            print("the game's own report, last block of %d:" % len(blocks))
            print(blocks[-1].rstrip())
    finally:
        if game is not None:
            game.kill()
            game.wait()
        server.terminate()
        server.wait(5)


if __name__ == "__main__":
    sys.exit(main())
