"""Reads a layered export back without any of the program's code and checks
it: the OpenRaster file's structure (the media type first and stored, the
stack, the layer pictures, the merged picture, the thumbnail), the manifest
against it, and the layers merged again, by the manifest's rule and by
OpenRaster's usual "over", against the flat export of the same avatar.

Usage: check_layers.py FOLDER FLAT.png   (prints what it found; exit 1 on a fault)"""
import io
import json
import sys
import xml.etree.ElementTree as ET
import zipfile

import numpy as np
from PIL import Image

folder, flat_path = sys.argv[1], sys.argv[2]
faults = []


def fault(text):
    faults.append(text)


def rgba(data):
    return np.asarray(Image.open(io.BytesIO(data)).convert("RGBA"), dtype=np.int64)


manifest = json.load(open(f"{folder}/manifest.json", encoding="utf-8"))
entries = manifest["layers"]
files = [e["file"] for e in entries]

with zipfile.ZipFile(f"{folder}/avatar.ora") as ora:
    infos = ora.infolist()
    if infos[0].filename != "mimetype" or infos[0].compress_type != zipfile.ZIP_STORED or infos[0].extra:
        fault("mimetype is not the first entry, stored, without an extra field")
    if ora.read("mimetype") != b"image/openraster":
        fault("wrong media type")
    if ora.testzip() is not None:
        fault("a damaged entry")
    stack = ET.fromstring(ora.read("stack.xml"))
    w, h = int(stack.get("w")), int(stack.get("h"))
    layers = stack.find("stack").findall("layer")
    # A stack lists its topmost layer first.
    sources = [l.get("src") for l in reversed(layers)]
    if sources != ["data/" + f for f in files]:
        fault(f"stack.xml lists {sources}, the manifest {files}")
    for l in layers:
        if l.get("composite-op", "svg:src-over") != "svg:src-over" or l.get("visibility") != "visible":
            fault(f"layer {l.get('name')} is not a plain visible layer")
    pictures = []
    for f in files:
        data = ora.read("data/" + f)
        if data != open(f"{folder}/{f}", "rb").read():
            fault(f"data/{f} differs from the folder's {f}")
        p = rgba(data)
        if p.shape != (h, w, 4):
            fault(f"{f} is {p.shape[1]} x {p.shape[0]}, not the canvas")
        pictures.append(p)
    merged = rgba(ora.read("mergedimage.png"))
    thumb = Image.open(io.BytesIO(ora.read("Thumbnails/thumbnail.png")))
    if max(thumb.size) > 256:
        fault(f"thumbnail of {thumb.size}")

flat = rgba(open(flat_path, "rb").read())
if not np.array_equal(merged, flat):
    fault("mergedimage.png is not the flat export's picture")

# The manifest's rule, bottom first, in integers.
canvas = np.zeros((h, w, 4), dtype=np.int64)
for p in pictures:
    a = p[..., 3:4]
    clear = canvas[..., 3:4] == 0
    colour = (2 * (255 * canvas[..., :3] + (p[..., :3] - canvas[..., :3]) * a) + 255) // 510
    n = 255 * canvas[..., 3:4] + (a - canvas[..., 3:4]) * a + 255 * a
    alpha = np.where(n >= 255 * 255, 255, (2 * n + 255) // 510)
    canvas = np.where(clear, p, np.concatenate([colour, alpha], axis=2))
visible = flat[..., 3] > 0
if not np.array_equal(canvas[..., 3], flat[..., 3]) or not np.array_equal(canvas[visible], flat[visible]):
    fault("the layers merged by the manifest's rule are not the flat picture")

# What an OpenRaster reader does: "over", here Pillow's, on the layers as they are.
over = Image.new("RGBA", (w, h), (0, 0, 0, 0))
for p in pictures:
    over = Image.alpha_composite(over, Image.fromarray(p.astype(np.uint8), "RGBA"))
over = np.asarray(over, dtype=np.int64)
# The two rules agree wherever the bottom layer is opaque (as a background is).
opaque = pictures[0][..., 3] == 255 if pictures else np.zeros((h, w), dtype=bool)
worst = int(np.abs(over[opaque] - flat[opaque]).max()) if opaque.any() else 0
if worst > 1:
    fault(f"source-over differs from the flat picture by {worst} over the opaque bottom layer")

print(f"{len(files)} layers of {w} x {h}; over differs by at most {worst} on {int(opaque.sum())} pixels; "
      f"{len(faults)} faults")
for f in faults:
    print("FAULT:", f)
sys.exit(1 if faults else 0)
