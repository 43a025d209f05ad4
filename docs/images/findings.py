#!/usr/bin/python3
# The pictures of docs/themes.md's checker findings: RANGE with one fault
# each, played headless by the game from screenshot-script.txt, the last
# picture cut to the part that shows the fault and enlarged three times.
# Needs Pillow (python3-pil) to put the faults into the sheet.
#   docs/images/findings.py build/poprange [NAME...]
# makes them all, or those named (solid, edges, text, ...); it prints what
# --check-theme says of each faulty sheet. ImageMagick's convert makes the
# one of PNG8.
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GAME = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "poprange"))
SCRIPT = os.path.join(HERE, "screenshot-script.txt")


def sheet():
    return Image.open(os.path.join(ROOT, "gfx", "RANGE.bmp")).copy()


def region(x, y, w, h):
    return [(x + i, y + j) for j in range(h) for i in range(w)]




def solid_targets():
    # Pillow's quantize, as the artist ran it: colour 0 becomes a picture colour.
    return sheet().convert("RGB").quantize(16)


def template_plates(template):
    im = sheet()
    t = Image.open(template).copy().load()
    px = im.load()
    for slot in (6, 7, 8):
        for x, y in region(33 * slot + 7, 22, 18, 10):
            px[x, y] = t[x, y]
    # The plate's two colours, as the template has them.
    pal = im.getpalette()
    tp = Image.open(template).getpalette()
    pal[3 * 3:3 * 5] = tp[3 * 3:3 * 5]
    im.putpalette(pal)
    return im


def ring_outside_outline():
    im = sheet()
    px = im.load()
    first = {(x - 0, y - 33) for x, y in region(0, 33, 32, 32) if px[x, y] != 0}
    for slot in range(1, 5):
        for x, y in region(33 * slot, 33, 32, 32):
            dx, dy = x - 33 * slot, y - 33
            near = any((dx + a, dy + b) in first for a in (-2, 0, 2) for b in (-2, 0, 2))
            if (dx, dy) not in first and near:
                px[x, y] = 33  # wood outline
    return im


def empty_digit():
    im = sheet()
    px = im.load()
    for x, y in region(166 + 9 * 6, 66, 8, 8):
        px[x, y] = 0
    return im


def ground_holes():
    im = sheet()
    px = im.load()
    for x, y in region(8, 8, 10, 10):
        px[x, y] = 0
    return im


def crosshair_off_centre():
    im = sheet()
    px = im.load()
    for slot in (6, 7, 8):
        cells = {(x, y): px[x, y] for x, y in region(33 * slot, 0, 32, 32)}
        for (x, y), v in cells.items():
            px[x, y] = cells.get((x - 7, y - 7), 0) if x - 7 >= 33 * slot and y >= 7 else 0
    return im


def dark_swatch():
    im = sheet()
    pal = im.getpalette()
    pal[3 * 250:3 * 251] = [24, 24, 24]
    im.putpalette(pal)
    im.load()[166, 75] = 250
    return im


def paint_sample(template, out):
    # A theme painted on the template with its palette, as an artist would.
    subprocess.run([GAME, "--force", "--make-template", template], check=True, stdout=subprocess.DEVNULL)
    im = Image.open(template).copy()
    d = ImageDraw.Draw(im)
    cube = lambda r, g, b: 16 + 36 * r + 6 * g + b
    for s in range(3):
        d.rectangle([33 * s, 0, 33 * s + 31, 31], fill=cube(0, 2 + s % 2, 0))
    for s in range(3, 9):
        d.rectangle([33 * s, 0, 33 * s + 31, 31], fill=0)
    for s in range(3, 6):
        d.ellipse([33 * s + 12, 12, 33 * s + 18, 18], fill=cube(5, 5, 0))
    for s in range(6, 9):
        r = 6 + (s - 6) * 2
        d.line([33 * s + 16 - r, 16, 33 * s + 16 + r, 16], fill=cube(5, 0, 0))
        d.line([33 * s + 16, 16 - r, 33 * s + 16, 16 + r], fill=cube(5, 0, 0))
    for s in range(9):
        x, rad = 33 * s, [15, 5, 8, 11, 15, 13, 10, 7, 5][s]
        d.rectangle([x, 33, x + 31, 64], fill=0)
        d.ellipse([x + 16 - rad, 49 - rad, x + 15 + rad, 48 + rad], fill=cube(5, 0, 0))
        d.ellipse([x + 16 - rad // 2, 49 - rad // 2, x + 15 + rad // 2, 48 + rad // 2], fill=cube(5, 5, 5))
    for i in range(8):
        x, y = 297 + 6 * (i % 4), 0 if i < 4 else 6
        d.rectangle([x, y, x + 4, y + 4], fill=0)
        d.point((x + 2, y + 2), fill=cube(5, 4, 0))
    d.rectangle([0, 66, 97, 113], fill=cube(1, 1, 2))
    d.rectangle([117, 66, 164, 113], fill=cube(1, 1, 2))
    im.save(out)


def swatch_zero():
    im = sheet()
    im.load()[166, 75] = 0
    return im


def narrow():
    return sheet().crop((0, 0, 200, 200))


def past_palette(path):
    # A header that gives only the first 30 colours of the table.
    data = bytearray(open(os.path.join(ROOT, "gfx", "RANGE.bmp"), "rb").read())
    data[46:50] = struct.pack("<I", 30)
    open(path, "wb").write(data)


def edge_lines():
    # The ground painted inside its boxes: the template's pink edge lines kept.
    im = sheet()
    pal = im.getpalette()
    pal[3 * 250:3 * 251] = [255, 70, 190]
    im.putpalette(pal)
    px = im.load()
    for slot in range(3):
        for x in range(33 * slot, 33 * slot + 32):
            px[x, 0] = 250
    for y in range(32):
        px[0, y] = 250
    return im


def png8(path):
    subprocess.run(["convert", os.path.join(ROOT, "gfx", "RANGE.bmp"), "PNG8:" + path], check=True)


def true_colour(path):
    sheet().convert("RGB").save(path)


# name, how the fault is made, the part of the picture shown (x, y, w, h)
FAULTS = [
    ("solid", solid_targets, (0, 40, 128, 80)),
    ("past-palette", past_palette, (0, 40, 128, 80)),
    ("plates", None, (192, 80, 96, 80)),
    ("outline", ring_outside_outline, (0, 40, 128, 80)),
    ("empty", empty_digit, (0, 0, 100, 50)),
    ("holes", ground_holes, (96, 0, 128, 80)),
    ("off-centre", crosshair_off_centre, (192, 80, 96, 80)),
    ("narrow", narrow, (192, 100, 128, 100)),
    ("edges", edge_lines, (0, 0, 160, 100)),
    ("transparent", png8, (0, 40, 128, 80)),
]


def play(data, name, out, script=SCRIPT):
    subprocess.run([GAME, "--headless", "--data", data, "--script", script, "--screenshot", out, name],
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def check(path):
    run = subprocess.run([GAME, "--check-theme", path], capture_output=True, text=True)
    return run.stdout


def save(shot, box, name, scale=3):
    x, y, w, h = box
    part = Image.open(shot).convert("RGB").crop((x, y, x + w, y + h))
    part.resize((w * scale, h * scale), Image.NEAREST).save(os.path.join(HERE, "finding-" + name + ".png"),
                                                             optimize=True)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        gfx = os.path.join(tmp, "gfx")
        os.makedirs(gfx)
        template = os.path.join(tmp, "template.bmp")
        subprocess.run([GAME, "--make-template", template], check=True, stdout=subprocess.DEVNULL)
        wanted = set(sys.argv[2:])
        for name, make, box in FAULTS:
            if wanted and name not in wanted:
                continue
            path = os.path.join(gfx, name.upper().replace("-", "") + (".png" if name == "transparent" else ".bmp"))
            if name in ("past-palette", "transparent"):
                make(path)
            elif name == "plates":
                template_plates(template).save(path)
            else:
                make().save(path)
            shot = os.path.join(tmp, name + ".png")
            play(tmp, os.path.basename(path)[:-4], shot)
            save(shot, box, name)
            print("== " + name + "\n" + check(path))
        # The text colour: the table of best scores after a whole game,
        # written in the shipped swatch and in colour 0, or a dark grey.
        script = os.path.join(tmp, "table.txt")
        open(script, "w").write("seed 1\nthen key space\nthen key enter\nthen key space\n")
        for picture, faulty in (("swatch", swatch_zero), ("text", dark_swatch)):
            if wanted and picture not in wanted:
                continue
            halves = []
            for name, im in (("RANGE", sheet()), (picture.upper(), faulty())):
                im.save(os.path.join(gfx, name + ".bmp"))
                shot = os.path.join(tmp, name + ".png")
                play(tmp, name, shot, script)
                top = Image.open(shot).convert("RGB").crop((0, 0, 200, 90))
                halves.append(top.resize((400, 180), Image.NEAREST))
            print("== " + picture + "\n" + check(os.path.join(gfx, picture.upper() + ".bmp")))
            both = Image.new("RGB", (808, 180), (128, 128, 128))
            both.paste(halves[0], (0, 0))
            both.paste(halves[1], (408, 0))
            both.save(os.path.join(HERE, "finding-" + picture + ".png"), optimize=True)
        # A palette re-ordered by convert's PNG8, and the same after
        # --convert-sheet: the theme painted on the template, in play.
        if not wanted or "reordered" in wanted:
            template = os.path.join(tmp, "template.bmp")
            painted = os.path.join(tmp, "painted.bmp")
            paint_sample(template, painted)
            sorted_png = os.path.join(gfx, "SORTED.png")
            subprocess.run(["convert", painted, "PNG8:" + sorted_png], check=True)
            subprocess.run([GAME, "--convert-sheet", sorted_png, os.path.join(gfx, "MENDED.bmp")], check=False,
                           stdout=subprocess.DEVNULL)
            halves = []
            for name in ("SORTED", "MENDED"):
                shot = os.path.join(tmp, name + ".png")
                play(tmp, name, shot)
                part = Image.open(shot).convert("RGB").crop((0, 0, 160, 100))
                halves.append(part.resize((480, 300), Image.NEAREST))
            print("== reordered\n" + check(sorted_png))
            both = Image.new("RGB", (968, 300), (128, 128, 128))
            both.paste(halves[0], (0, 0))
            both.paste(halves[1], (488, 0))
            both.save(os.path.join(HERE, "finding-reordered.png"), optimize=True)
        # A sheet the game refuses: its message, as the screen shows it.
        if not wanted or "refused" in wanted:
            true_colour(os.path.join(gfx, "DEEP.bmp"))
            shot = os.path.join(tmp, "deep.png")
            open(script, "w").write("then key space\n")
            play(tmp, "DEEP", shot, script)
            message = Image.open(shot).convert("RGB")
            message.crop((0, 0, message.width, 80)).save(os.path.join(HERE, "finding-refused.png"), optimize=True)
            print("== refused\n" + check(os.path.join(gfx, "DEEP.bmp")))


main()
