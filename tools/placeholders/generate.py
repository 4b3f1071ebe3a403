#!/usr/bin/env python3
"""Writes placeholder files for the shipped assets the game names, so that the game
runs without its original art.

    generate.py --table placeholders.txt --out DIR [--stamp FILE] [--labels FILE]

The table has one asset per line: a path relative to the assets folder, then options
as key=value words. "#" starts a comment. A path may hold one brace group, a numeric
range "{0-9}" or a list "{10,30,50}", which stands for one line per value.

What is written, by extension:

  .png    A flat colour derived from the path, with a 1-pixel border darker than it.
          The size comes from, in this order: the option size=WxH; a name ending in
          "_W_H" ("popup_620_300" -> 620x300); a name starting "bk_" and ending in a
          number N ("bk_chat_white94" -> 720xN). Anything else without size= is an
          error. alpha=A (0-255, default 255) makes the picture see-through.
  .plist  A sprite-frame sheet (XML property list, format 2) and its texture, the
          sheet's name with ".png", beside it. frames=N frames named "01.png",
          "02.png", ... (frame=WxH each, default 64x64), laid out in a grid, each its
          own colour with a border. No trimming, no rotation.
  .ssbp   The animation player's stand-in file, JSON text:
            {"format": "quillmoor-ssbp", "version": 1, "fps": F,
             "animations": {"<name>/anime_1": {"frames": N, "width": W, "height": H}}}
          where <name> is the file's name without extension (the data name the game
          sets), N from frames=N (default 30) and F from fps=F (default 30); the play
          length of one loop is N / F seconds. W x H, the animation's canvas, comes from
          size=WxH (default 100x100); the player draws its placeholder that large. anims=a,b lists other animation names
          of the same data (written as "<name>/a", "<name>/b"). picture=FILE (a plain file
          name beside it) adds "picture": the player draws that PNG over the canvas.
  .mp3    Silence: MPEG-1 Layer III frames (44.1 kHz, mono, 128 kbit/s) whose sample
          data are all zero, length=S seconds (default 0.5).

Files whose content would not change are not rewritten.

--labels FILE lists, one a line, every picture region that should carry its own name:
path, x, y, width, height, the text (the picture's file name without ".png"; a sheet's
frame number), how the region is dressed and that style's word, separated by tabs. The
build hands the list to quillmoor-label, which draws each region with the engine's font
stack. The styles, from the picture's name unless kind=K says otherwise:

  digit   Numbers/num_<colour><digit|comma|yen|percent|bonus> and LoginBonus/day/num<N>:
          the glyph ("7", ",", "¥", "%", "ボーナス", "×N") large in the colour its name
          gives; the word is the glyph and an RRGGBB colour, "7 e8b830".
  button  bt_*: a rounded face with an edge, the caption (caption=WORD, our own short
          Japanese words) large and the name small in a corner; a button without a
          caption shows its name in the middle.
  shade   *shadow*: no letters; the picture is a dark see-through fill (alpha= as its
          name says).
  frame   an empty frame, see-through inside (a button picture that is only a place to
          tap, a frame over a map).
  nine    nine=1: a nine-slice background; the name stays in the lower left corner
          slice, out of the stretched centre.
  chip    colour=hair: a hair colour chip, filled with the hair colour of its number
          (--avatar names the avatar table with the colours).
  panel   pictures of 120 x 60 and more: a face and a frame, the name small (and a
          caption= large in the middle, where one is given).
  pointer kind=pointer point=X,Y[,RX,RY] caption=WORDS: see-through, a ring (radii RX,
          RY) round (X, Y) (pixels from the top left), an arrow at it and the caption in a
          bubble: the picture of
          an explanation animation (the .ssbp's picture=), which must not hide what it
          points at.
  seal    kind=seal caption=WORD: a round seal of the word (a day's "received" stamp).
  townmap kind=townmap: the town category map, each town's picture and name at its
          button's place (quillmoor-label --towns --categories).
  name    the rest (icons, sheet frames): the name small at the upper left.
"""

import argparse
import hashlib
import json
import math
import os
import re
import struct
import sys
import zlib

DESIGN_WIDTH = 720


class TableError(Exception):
    pass


# (path, x, y, width, height, text, style, word) of every region to label, filled by the
# makers.
LABELS = []

# Colours the digit pictures' names give.
DIGIT_COLOURS = {"gold": "e8b830", "green": "2e9a48", "red": "d83030"}
DIGIT_GLYPHS = {"comma": ",", "yen": "\u00a5", "percent": "%", "bonus": "\u30dc\u30fc\u30ca\u30b9"}
SHADE_RGB = (16, 16, 24)

# Hair colours by number (the avatar table's "hair_colours"; numbers beyond the list
# repeat it), read by main() when --avatar is given.
HAIR_COLOURS = {}


def hair_colour(number):
    if not HAIR_COLOURS:
        return None
    keys = sorted(HAIR_COLOURS)
    return HAIR_COLOURS[keys[(number - 1) % len(keys)]]


def style_of(path, options, size):
    """How a picture is dressed: (style, word) as the module's text describes."""
    stem = os.path.splitext(os.path.basename(path))[0]
    kind = options.get("kind")
    m = re.fullmatch(r"num_(gold|green|red)_?(\d|comma|yen|percent|bonus)", stem)
    if m and kind is None:
        glyph = DIGIT_GLYPHS.get(m.group(2), m.group(2))
        return "digit", f"{glyph} {DIGIT_COLOURS[m.group(1)]}"
    m = re.fullmatch(r"num(\d+)", stem)
    if m and "/LoginBonus/" in "/" + path and kind is None:
        return "digit", f"\u00d7{m.group(1)} d83030"
    if kind is None:
        if options.get("colour") == "hair":
            kind = "chip"
        elif options.get("nine") == "1":
            kind = "nine"
        elif "shadow" in stem:
            kind = "shade"
        elif stem.startswith("bt_"):
            kind = "button"
        elif size[0] * size[1] >= 120 * 60 and size[0] >= 40 and size[1] >= 30:
            kind = "panel"
        else:
            kind = "name"
    if kind not in ("button", "shade", "frame", "nine", "chip", "panel", "name", "pointer", "townmap", "seal"):
        raise TableError(f"{path}: unknown kind '{kind}'")
    if kind == "pointer":
        point = options.get("point", "")
        if not re.fullmatch(r"\d+,\d+(,\d+,\d+)?", point):
            raise TableError(f"{path}: kind=pointer needs point=X,Y or point=X,Y,RX,RY")
        return kind, point + "|" + options.get("caption", "")
    return kind, options.get("caption", "-")


def expand(path):
    m = re.search(r"\{([^{}]*)\}", path)
    if not m:
        return [path]
    body = m.group(1)
    r = re.fullmatch(r"(\d+)-(\d+)", body)
    if r:
        lo, hi = int(r.group(1)), int(r.group(2))
        width = len(r.group(1)) if r.group(1).startswith("0") else 0
        values = [str(v).zfill(width) for v in range(lo, hi + 1)]
    else:
        values = [v.strip() for v in body.split(",")]
    out = []
    for v in values:
        out.extend(expand(path[: m.start()] + v + path[m.end():]))
    return out


def read_table(text):
    entries = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        options = {}
        for word in words[1:]:
            if "=" not in word:
                raise TableError(f"line {number}: option without '=': {word}")
            key, value = word.split("=", 1)
            options[key] = value
        for path in expand(words[0]):
            if path.startswith("/") or ".." in path.split("/"):
                raise TableError(f"line {number}: path must stay inside the assets folder: {path}")
            entries.append((number, path, options))
    return entries


def parse_size(text, where):
    m = re.fullmatch(r"(\d+)x(\d+)", text or "")
    if not m or int(m.group(1)) < 1 or int(m.group(2)) < 1:
        raise TableError(f"{where}: bad size '{text}' (want WxH)")
    return int(m.group(1)), int(m.group(2))


def size_from_name(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    m = re.search(r"_(\d+)_(\d+)$", stem)
    if m:
        return int(m.group(1)), int(m.group(2))
    m = re.fullmatch(r"bk_.*?(\d+)", stem)
    if m:
        return DESIGN_WIDTH, int(m.group(1))
    return None


def colour_of(key):
    digest = hashlib.md5(key.encode("utf-8")).digest()
    hue = digest[0] / 255.0
    sat = 0.35 + digest[1] / 255.0 * 0.3
    val = 0.75 + digest[2] / 255.0 * 0.2
    i = int(hue * 6) % 6
    f = hue * 6 - int(hue * 6)
    p, q, t = val * (1 - sat), val * (1 - sat * f), val * (1 - sat * (1 - f))
    r, g, b = [(val, t, p), (q, val, p), (p, val, t), (p, q, val), (t, p, val), (val, p, q)][i]
    return int(r * 255), int(g * 255), int(b * 255)


def darker(rgb):
    return tuple(int(c * 0.6) for c in rgb)


def png_bytes(width, height, rows):
    """rows: a list of height byte strings of width * 4 RGBA bytes."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def framed_rows(width, height, fill, border, alpha):
    """Rows of one picture: fill inside, a 1-pixel border (pictures of 1 or 2 pixels are
    all border)."""
    f = bytes(fill) + bytes([alpha])
    e = bytes(border) + bytes([alpha])
    edge = e * width
    middle = e + f * (width - 2) + e if width > 2 else e * width
    return [edge if y == 0 or y == height - 1 else middle for y in range(height)]


def make_image(path, options, where):
    size = parse_size(options["size"], where) if "size" in options else size_from_name(path)
    if size is None:
        raise TableError(f"{where}: {path}: the name gives no size; add size=WxH")
    alpha = int(options.get("alpha", "255"))
    if not 0 <= alpha <= 255:
        raise TableError(f"{where}: alpha must be 0-255")
    w, h = size
    style, word = style_of(path, options, size)
    fill = colour_of(path)
    if style == "shade":
        fill = SHADE_RGB
    elif style == "chip":
        number = re.search(r"(\d+)$", os.path.splitext(os.path.basename(path))[0])
        hex_colour = hair_colour(int(number.group(1))) if number else None
        if hex_colour is None:
            raise TableError(f"{where}: {path}: colour=hair needs --avatar and a number at the end of the name")
        fill = tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))
    LABELS.append((path, 0, 0, w, h, os.path.splitext(os.path.basename(path))[0], style, word))
    border = fill if style == "shade" else darker(fill)
    return {path: png_bytes(w, h, framed_rows(w, h, fill, border, alpha))}


def make_sheet(path, options, where):
    count = int(options.get("frames", "0"))
    if count < 1 or count > 99:
        raise TableError(f"{where}: {path}: frames=N (1-99) is needed")
    fw, fh = parse_size(options.get("frame", "64x64"), where)
    columns = math.ceil(math.sqrt(count))
    rows_n = math.ceil(count / columns)
    tw, th = columns * fw, rows_n * fh
    texture_path = os.path.splitext(path)[0] + ".png"
    canvas = [bytearray(tw * 4) for _ in range(th)]
    frames = []
    for n in range(count):
        name = "%02d.png" % (n + 1)
        x0, y0 = (n % columns) * fw, (n // columns) * fh
        fill = colour_of(path + "#" + name)
        for y, row in enumerate(framed_rows(fw, fh, fill, darker(fill), 255)):
            canvas[y0 + y][x0 * 4:(x0 + fw) * 4] = row
        frames.append((name, x0, y0))
        LABELS.append((texture_path, x0, y0, fw, fh, name[:-4], "name", "-"))
    entries = []
    for name, x0, y0 in frames:
        entries.append(
            f"""        <key>{name}</key>
        <dict>
            <key>frame</key>
            <string>{{{{{x0},{y0}}},{{{fw},{fh}}}}}</string>
            <key>offset</key>
            <string>{{0,0}}</string>
            <key>rotated</key>
            <false/>
            <key>sourceColorRect</key>
            <string>{{{{0,0}},{{{fw},{fh}}}}}</string>
            <key>sourceSize</key>
            <string>{{{fw},{fh}}}</string>
        </dict>""")
    plist = f"""<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
    <dict>
        <key>frames</key>
        <dict>
{chr(10).join(entries)}
        </dict>
        <key>metadata</key>
        <dict>
            <key>format</key>
            <integer>2</integer>
            <key>realTextureFileName</key>
            <string>{os.path.basename(texture_path)}</string>
            <key>size</key>
            <string>{{{tw},{th}}}</string>
            <key>textureFileName</key>
            <string>{os.path.basename(texture_path)}</string>
        </dict>
    </dict>
</plist>
"""
    return {path: plist.encode("utf-8"), texture_path: png_bytes(tw, th, [bytes(r) for r in canvas])}


def make_animation(path, options, where):
    name = os.path.splitext(os.path.basename(path))[0]
    frames = int(options.get("frames", "30"))
    fps = int(options.get("fps", "30"))
    if frames < 1 or fps < 1:
        raise TableError(f"{where}: frames and fps must be positive")
    width, height = parse_size(options.get("size", "100x100"), where)
    anims = options.get("anims", "anime_1").split(",")
    doc = {
        "format": "quillmoor-ssbp",
        "version": 1,
        "fps": fps,
        "animations": {f"{name}/{a}": {"frames": frames, "width": width, "height": height} for a in anims if a},
    }
    picture = options.get("picture")
    if picture is not None:
        if not re.fullmatch(r"[A-Za-z0-9_-][A-Za-z0-9._-]*\.png", picture):
            raise TableError(f"{where}: picture= must be a plain .png file name")
        for animation in doc["animations"].values():
            animation["picture"] = picture
    return {path: (json.dumps(doc, indent=2, sort_keys=True) + "\n").encode("utf-8")}


# One MPEG-1 Layer III frame: sync, MPEG-1, Layer III, no CRC; 128 kbit/s, 44.1 kHz, no
# padding; mono. 1152 samples in 417 bytes; zero side information means zero samples.
MP3_HEADER = bytes([0xFF, 0xFB, 0x90, 0xC0])
MP3_FRAME = MP3_HEADER + bytes(417 - len(MP3_HEADER))


def make_sound(path, options, where):
    length = float(options.get("length", "0.5"))
    if not 0 < length <= 600:
        raise TableError(f"{where}: length must be in (0, 600] seconds")
    frames = max(1, math.ceil(length * 44100 / 1152))
    return {path: MP3_FRAME * frames}


MAKERS = {".png": make_image, ".plist": make_sheet, ".ssbp": make_animation, ".mp3": make_sound}


def generate(table_text, out_dir):
    files = {}
    for number, path, options in read_table(table_text):
        where = f"line {number}"
        maker = MAKERS.get(os.path.splitext(path)[1].lower())
        if maker is None:
            raise TableError(f"{where}: {path}: no placeholder kind for this extension")
        for name, data in maker(path, options, where).items():
            if name in files and files[name] != data:
                raise TableError(f"{where}: {name} is produced twice with different content")
            files[name] = data
    written = 0
    for name, data in sorted(files.items()):
        target = os.path.join(out_dir, name)
        try:
            with open(target, "rb") as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        os.makedirs(os.path.dirname(target), exist_ok=True)
        tmp = target + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, target)
        written += 1
    return len(files), written


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--table", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--stamp")
    parser.add_argument("--labels")
    parser.add_argument("--avatar")
    args = parser.parse_args()
    try:
        if args.avatar:
            with open(args.avatar, encoding="utf-8") as f:
                colours = json.load(f).get("hair_colours", {})
            HAIR_COLOURS.update({int(k): v for k, v in colours.items()})
        with open(args.table, encoding="utf-8") as f:
            total, written = generate(f.read(), args.out)
    except (TableError, OSError, ValueError) as e:
        print(f"placeholders: {e}", file=sys.stderr)
        return 1
    if args.labels:
        with open(args.labels, "w", encoding="utf-8") as f:
            for label in sorted(set(LABELS)):
                f.write("\t".join(str(v) for v in label) + "\n")
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(f"{total} files\n")
    print(f"placeholders: {total} files in {args.out} ({written} written)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
