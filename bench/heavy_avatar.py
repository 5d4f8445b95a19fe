#!/usr/bin/env python3
"""Makes the heavy avatar of the export benchmark: 16 layers, a background and
ten 1024 x 1024, three 512 x 512 and two 256 x 256 pictures.

    bench/heavy_avatar.py PACKAGED_ASSETS OUT_DIR

writes OUT_DIR/assets (a copy of the packaged data whose chosen part pictures
are the packaged ones scaled to those sizes, nearest neighbour, so that they
stay flat-coloured art with transparent surroundings) and OUT_DIR/heavy.avatar
(the document that shows them, with colours on hair and skin). Nothing of it
is kept in the repository. Needs Pillow (python3-pil).
"""
import os
import shutil
import sys

from PIL import Image

SIDE = 1024
# (layer file, parts, side of each picture): ten at 1024, three at 512, two at
# 256, on the leaf layers of the packaged avatar; the two multiselect layers
# show two parts each. The background is the 16th picture, 1024 as always.
CHOICE = [
    ("head", [0], 1024), ("hair", [0], 1024),  # hair: hairback and hairfront
    ("eyes", [0], 1024), ("eyebrows", [0], 1024), ("beard", [0], 1024),
    ("clothes", [0], 1024), ("glasses", [0], 1024), ("accessories", [0, 1], 1024),
    ("nose", [0], 512), ("mouth", [0], 512), ("details", [0, 1], (512, 256)), ("earrings", [0], 256),
]
CHILDREN = {"hair": ["hairback", "hairfront"]}
COLOURS = [("hair", (0.5019608, 0.2509804, 0.0, 1.0)), ("skin", (0.9490196, 0.7607843, 0.6117647, 1.0))]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    packaged, out = sys.argv[1:]
    assets = os.path.join(out, "assets")
    if os.path.exists(assets):
        shutil.rmtree(assets)
    shutil.copytree(packaged, assets)
    images = os.path.join(assets, "images")
    sizes_path = os.path.join(images, "sizes.txt")
    with open(sizes_path) as f:
        sizes = [line.split() for line in f if line.strip()]
    table = {fields[0]: fields for fields in sizes}
    pictures = 1  # the background
    for title, parts, side in CHOICE:
        for k, part in enumerate(parts):
            edge = side[k] if isinstance(side, tuple) else side
            for leaf in CHILDREN.get(title, [title]):
                name = f"{leaf}_{part}"
                path = os.path.join(images, name + ".png")
                picture = Image.open(path).convert("RGBA").resize((edge, edge), Image.NEAREST)
                picture.save(path, compress_level=6)
                # Smaller pictures sit towards the middle of the canvas.
                inset = (SIDE - edge) // 2
                table[name] = [name, str(edge), str(inset), str(inset)]
                pictures += 1
    with open(sizes_path, "w") as f:
        for fields in table.values():
            f.write(" ".join(fields) + "\n")
    parts = [("background", [3])] + [(title, parts) for title, parts, _ in CHOICE]
    with open(os.path.join(out, "heavy.avatar"), "w") as f:
        f.write('{\n"parts" : [\n')
        f.write(",\n".join('{"title" : "%s", "parts" : [%s]}' % (t, ", ".join(map(str, p))) for t, p in parts))
        f.write('\n],\n"colors" : [\n')
        f.write(",\n".join('{"tag" : "%s", "color" : [%s]}' % (t, ", ".join(f"{v:.7g}" for v in c))
                           for t, c in COLOURS))
        f.write("\n]\n}\n")
    print(f"heavy avatar: {pictures} pictures in {assets}")


main()
