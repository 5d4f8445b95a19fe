"""The peer tools' commands for an avatar composite, shared by the benchmarks.

Each tool decodes the avatar's part pictures, tints them with the avatar's
colours, places them at the offsets of the image size table, composites them
in depth order and writes a PNG at a given zlib level: the same work as
`avatar-maker render`. The command forms are those of export_vs_peers.sh:

- Pillow: Image.point for the tint, alpha_composite at the offset;
- libvips: `vips composite` of all pictures at their offsets ("over"); vips
  runs one operation per command, so the tinted pictures are made beforehand
  with `vips linear` (outside any timing);
- ImageMagick: `-evaluate multiply` per channel and `-geometry ... -composite`.

Standard library only; Pillow is imported by the commands it runs.
"""
import json
import os
import struct
import xml.etree.ElementTree as ET
import zlib

SIDE = 1024
WHITE = (1.0, 1.0, 1.0, 1.0)

PILLOW_BATCH = r'''import sys
from PIL import Image
# Composites every avatar of a list file: one avatar a line, "OUT LEVEL PIECES..."
# with seven fields per piece (path, x, y, r, g, b, a).
for line in open(sys.argv[1]):
    fields = line.split("\t")
    out, level, pieces = fields[0], int(fields[1]), fields[2:]
    canvas = None
    for i in range(0, len(pieces), 7):
        path, x, y, r, g, b, a = pieces[i:i + 7]
        im = Image.open(path).convert("RGBA")
        factors = [float(v) for v in (r, g, b, a)]
        if factors != [1.0] * 4:
            im = im.point([min(255, round(v * f)) for f in factors for v in range(256)])
        if canvas is None:
            canvas = im  # the bottom picture fills the canvas
        else:
            canvas.alpha_composite(im, dest=(int(x), int(y)))
    canvas.save(out, compress_level=level)
'''


class Catalogue:
    """The packaged catalogue as the peers need it: leaf layers and the size table."""

    def __init__(self, assets):
        self.assets = assets
        self.images = os.path.join(assets, "images")
        self.sizes = {}
        with open(os.path.join(self.images, "sizes.txt")) as f:
            for line in f:
                fields = line.split()
                if len(fields) == 4:
                    self.sizes[fields[0]] = tuple(int(v) for v in fields[1:])
        top = ET.parse(os.path.join(assets, "xml", "avatar.xml")).getroot()
        # (z, order, leaf title, tag, multiselect, top-level title)
        self.leaves = []
        self.multiselect = {}
        for layer in (l for l in top if l.tag == "layer"):
            title = layer.get("file")
            multi = layer.get("multiselect") == "true"
            self.multiselect[title] = multi
            children = [c for c in layer if c.tag == "layer"]
            for child in children or [layer]:
                self.leaves.append((int(child.get("z", "0")), len(self.leaves), child.get("file"),
                                    child.get("tag") or child.get("file"),
                                    multi or child.get("multiselect") == "true", title))
        self.leaves.sort()  # by depth; equal depths keep document order

    def pieces(self, document_path, clear_picture):
        """The pictures of an avatar document to composite, bottom first: (path, x, y, tint)."""
        with open(document_path) as f:
            document = json.load(f)
        parts = {e["title"]: e["parts"] for e in document.get("parts", [])}
        colors = {e["tag"]: tuple(e["color"]) for e in document.get("colors", [])}
        pieces = []
        for _, _, title, tag, multiselect, parent in self.leaves:
            for n in parts.get(parent, []):
                name = f"{title}_{n}"
                path = os.path.join(self.images, name + ".png")
                if n < 0 or not os.path.exists(path):
                    continue
                size, finish_x, finish_y = self.sizes.get(name, (None, 0, 0))
                if size is None:
                    with open(path, "rb") as f:
                        size = int.from_bytes(f.read(24)[16:20], "big")
                # A multiselect layer colours each part by its picture's own name.
                tint = colors.get(name if multiselect else tag, WHITE)
                pieces.append((path, SIDE - size - finish_x, finish_y, tuple(float(v) for v in tint)))
        # The peers start from the bottom picture when it fills the canvas, as
        # the packaged backgrounds do; otherwise from a transparent picture.
        if not pieces or pieces[0][1:3] != (0, 0) or \
                self.sizes.get(os.path.basename(pieces[0][0])[:-4], (0,))[0] != SIDE:
            pieces.insert(0, (clear_picture, 0, 0, WHITE))
        return pieces


def write_clear_picture(path):
    raw = zlib.compress(b"".join(b"\0" + bytes(SIDE * 4) for _ in range(SIDE)))
    chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +
                                struct.pack(">I", zlib.crc32(kind + body)))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def pillow_line(pieces, out, level):
    """One line of PILLOW_BATCH's list file."""
    fields = [out, str(level)]
    for path, x, y, tint in pieces:
        fields += [path, str(x), str(y)] + [repr(v) for v in tint]
    return "\t".join(fields) + "\n"


def vips_command(vips_bin, pieces, out, level, work, tag):
    """The vips composite command; its tinted inputs are made now, untimed."""
    import subprocess
    inputs = []
    for i, (path, x, y, tint) in enumerate(pieces):
        if tint != WHITE:
            tinted = os.path.join(work, f"vips_{tag}_{i}.png")
            subprocess.run([vips_bin, "linear", path, tinted, " ".join(map(repr, tint)), "0 0 0 0", "--uchar"],
                           check=True)
            path = tinted
        inputs.append(path)
    return [vips_bin, "composite", " ".join(inputs), f"{out}[compression={level}]",
            " ".join(["2"] * (len(pieces) - 1)),  # 2 is "over"
            "--x", " ".join(str(p[1]) for p in pieces[1:]), "--y", " ".join(str(p[2]) for p in pieces[1:])]


def magick_command(magick_bin, pieces, out, level):
    args = [magick_bin]
    for i, (path, x, y, tint) in enumerate(pieces):
        args += ["(", path] if i else [path]
        if tint != WHITE:
            for channel, factor in zip("RGBA", tint):
                if factor != 1.0:
                    args += ["-channel", channel, "-evaluate", "multiply", repr(factor)]
            args += ["+channel"]
        if i:
            args += [")", "-geometry", f"{x:+d}{y:+d}", "-composite"]
    args += ["-depth", "8", "-define", f"png:compression-level={level}", f"PNG32:{out}"]
    return args
