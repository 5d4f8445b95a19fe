#!/usr/bin/env bash
# Times one whole avatar export by `avatar-maker render` against the same
# composite made by the usual image tools: Pillow, libvips and ImageMagick.
#
# The avatar shows a part on every leaf layer of the packaged avatar (several
# parts on the multiselect layers) with a colour on hair and skin. Every tool
# decodes the same part pictures, tints them with the same colours, places
# them at the offsets of the image size table, composites them in depth order
# and writes a PNG at the same zlib level as the exporter. Each run is a fresh
# process, ours included, so process start-up counts for everybody. The tools
# take turns run after run, so that the machine's noise falls on all of them.
#
# Usage, from the repository root after the build:
#   bench/export_vs_peers.sh
# Environment:
#   AVATAR_MAKER  the program (default build/avatar-maker in the repository)
#   AVATAR_ASSETS its packaged data (default build/assets in the repository)
#   RUNS          runs per tool (default 15)
#   PNG_LEVEL     zlib level of every tool's PNG (default: the exporter's)
#   KEEP_DIR      keep the inputs and outputs in this folder
# The last line is "ratio avatar-maker/best-peer: R"; R below 1 means
# avatar-maker was the fastest.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${AVATAR_MAKER:-$root/build/avatar-maker}
assets=${AVATAR_ASSETS:-$root/build/assets}
runs=${RUNS:-15}
[ -x "$bin" ] || { echo "export_vs_peers: no program at $bin (build first, or set AVATAR_MAKER)" >&2; exit 2; }
[ -f "$assets/xml/avatar.xml" ] || { echo "export_vs_peers: no packaged data at $assets (set AVATAR_ASSETS)" >&2; exit 2; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
assets=$(cd "$assets" && pwd)
level=${PNG_LEVEL:-$(sed -n 's/.*kPngCompression = \([0-9]\).*/\1/p' "$root/src/files/TransparencyCapture.h")}
level=${level:-6}

# Pillow must be importable by the Python that runs its command; a Python
# from a version manager often lacks the Debian package, so the system one is
# tried too. The driver below needs nothing beyond the standard library.
pil_python=""
for py in python3 /usr/bin/python3; do
  if command -v "$py" >/dev/null 2>&1 && "$py" -c "import PIL" 2>/dev/null; then
    pil_python=$(command -v "$py")
    break
  fi
done
vips_bin=$(command -v vips || true)
# ImageMagick 7 is "magick"; 6 is "convert". A "convert" on PATH may be a
# wrapper script, which would charge ImageMagick for a shell start, so the
# packaged binary is preferred.
magick_bin=$(command -v magick || true)
if [ -z "$magick_bin" ]; then
  for c in /usr/bin/convert-im6.q16 /usr/bin/convert convert; do
    if command -v "$c" >/dev/null 2>&1 && "$c" -version 2>/dev/null | grep -q ImageMagick; then
      magick_bin=$(command -v "$c")
      break
    fi
  done
fi

work=${KEEP_DIR:-}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

driver_python=${pil_python:-$(command -v python3)}
"$driver_python" - "$bin" "$assets" "$runs" "$level" "$work" "$pil_python" "$vips_bin" "$magick_bin" <<'PYTHON'
import os
import statistics
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

binary, assets, runs, level, work, pil_python, vips_bin, magick_bin = sys.argv[1:]
runs, level = int(runs), int(level)
images = os.path.join(assets, "images")
SIDE = 1024
COLORS = {  # tag -> RGBA factors, as an avatar document stores them
    "hair": (0.5019608, 0.2509804, 0.0, 1.0),
    "skin": (0.9490196, 0.7607843, 0.6117647, 1.0),
}

# --- the avatar: a part on every leaf layer ----------------------------------

sizes = {}
with open(os.path.join(images, "sizes.txt")) as f:
    for line in f:
        fields = line.split()
        if len(fields) == 4:
            sizes[fields[0]] = tuple(int(v) for v in fields[1:])


def part_count(title):
    n = 0
    while os.path.exists(os.path.join(assets, "p", f"{title}_{n}.png")):
        n += 1
    return n


top = ET.parse(os.path.join(assets, "xml", "avatar.xml")).getroot()
document_parts, leaves = [], []  # leaves: (z, order, title, tag, multiselect, parts)
for k, layer in enumerate(l for l in top if l.tag == "layer"):
    title = layer.get("file")
    multiselect = layer.get("multiselect") == "true"
    children = [c for c in layer if c.tag == "layer"]
    count = part_count(title)
    if count == 0:
        continue
    if multiselect:
        # Several parts, spread over the layer's range, in ascending order.
        parts = sorted({i * count // min(3, count) for i in range(min(3, count))})
    else:
        parts = [(3 * k + 1) % count]
    document_parts.append((title, parts))
    for child in children or [layer]:
        leaves.append((int(child.get("z", "0")), len(leaves), child.get("file"), child.get("tag", ""),
                       multiselect or child.get("multiselect") == "true", parts))
leaves.sort()  # by depth; equal depths keep document order

avatar = os.path.join(work, "all.avatar")
with open(avatar, "w") as f:
    f.write('{\n"parts" : [\n')
    f.write(",\n".join('{"title" : "%s", "parts" : [%s]}' % (t, ", ".join(map(str, p)))
                       for t, p in document_parts))
    f.write('\n],\n"colors" : [\n')
    f.write(",\n".join('{"tag" : "%s", "color" : [%s]}' % (t, ", ".join(f"{v:.7g}" for v in c))
                       for t, c in COLORS.items()))
    f.write("\n]\n}\n")

# The pieces to composite, bottom first: picture, top-left corner, tint.
pieces = []
for _, _, title, tag, multiselect, parts in leaves:
    for n in parts:
        name = f"{title}_{n}"
        path = os.path.join(images, name + ".png")
        if not os.path.exists(path):
            continue
        size, finish_x, finish_y = sizes.get(name, (None, 0, 0))
        if size is None:
            with open(path, "rb") as f:
                size = int.from_bytes(f.read(24)[16:20], "big")
        # A multiselect layer colours each part by its picture's own name.
        tint = COLORS.get(name if multiselect else tag, (1.0, 1.0, 1.0, 1.0))
        pieces.append((path, SIDE - size - finish_x, finish_y, tint))

# The peers start from the bottom picture when it fills the canvas, as the
# packaged backgrounds do; otherwise from a transparent picture made here.
if not pieces or pieces[0][1:3] != (0, 0) or sizes.get(os.path.basename(pieces[0][0])[:-4], (0,))[0] != SIDE:
    import struct
    import zlib
    clear = os.path.join(work, "clear.png")
    raw = zlib.compress(b"".join(b"\0" + bytes(SIDE * 4) for _ in range(SIDE)))
    chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +
                                struct.pack(">I", zlib.crc32(kind + body)))
    with open(clear, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", raw) + chunk(b"IEND", b""))
    pieces.insert(0, (clear, 0, 0, (1.0, 1.0, 1.0, 1.0)))

tinted_count = sum(1 for p in pieces if p[3] != (1.0, 1.0, 1.0, 1.0))
print(f"avatar: {len(pieces)} pictures on {len(leaves)} leaf layers, {tinted_count} tinted; "
      f"PNG zlib level {level}; {runs} runs per tool")

# --- the commands --------------------------------------------------------------

tools = []  # (name, command, output, note)
ours = os.path.join(work, "avatar-maker.png")
tools.append(("avatar-maker", [binary, "render", avatar, "-o", ours, "--assets", assets], ours, ""))

if pil_python:
    script = os.path.join(work, "pillow_composite.py")
    with open(script, "w") as f:
        f.write(r'''import sys
from PIL import Image
out, level, pieces = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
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
''')
    out = os.path.join(work, "pillow.png")
    args = [pil_python, script, out, str(level)]
    for path, x, y, tint in pieces:
        args += [path, str(x), str(y)] + [repr(v) for v in tint]
    tools.append(("Pillow", args, out, "tint in the same command (Image.point)"))
else:
    print("Pillow: not installed (python3-pil), skipped")

if vips_bin:
    # The vips command runs one operation, so the tinted pictures are made
    # beforehand with "vips linear", outside the timing.
    inputs = []
    for i, (path, x, y, tint) in enumerate(pieces):
        if tint != (1.0, 1.0, 1.0, 1.0):
            tinted = os.path.join(work, f"vips_tinted_{i}.png")
            subprocess.run([vips_bin, "linear", path, tinted, " ".join(map(repr, tint)), "0 0 0 0", "--uchar"],
                           check=True)
            path = tinted
        inputs.append(path)
    out = os.path.join(work, "vips.png")
    args = [vips_bin, "composite", " ".join(inputs), f"{out}[compression={level}]",
            " ".join(["2"] * (len(pieces) - 1)),  # 2 is "over"
            "--x", " ".join(str(p[1]) for p in pieces[1:]), "--y", " ".join(str(p[2]) for p in pieces[1:])]
    tools.append(("libvips", args, out, f"{tinted_count} tinted inputs precomputed outside the timing"))
else:
    print("libvips: not installed (libvips-tools), skipped")

if magick_bin:
    out = os.path.join(work, "imagemagick.png")
    args = [magick_bin]
    for i, (path, x, y, tint) in enumerate(pieces):
        args += ["(", path] if i else [path]
        if tint != (1.0, 1.0, 1.0, 1.0):
            for channel, factor in zip("RGBA", tint):
                if factor != 1.0:
                    args += ["-channel", channel, "-evaluate", "multiply", repr(factor)]
            args += ["+channel"]
        if i:
            args += [")", "-geometry", f"{x:+d}{y:+d}", "-composite"]
    args += ["-depth", "8", "-define", f"png:compression-level={level}", f"PNG32:{out}"]
    tools.append(("ImageMagick", args, out, "tint in the same command (-evaluate multiply)"))
else:
    print("ImageMagick: not installed (imagemagick), skipped")

# --- the runs ------------------------------------------------------------------

times = {name: [] for name, *_ in tools}
for name, args, out, _ in tools:  # one untimed run each: warm caches, check it works
    r = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if r.returncode != 0:
        sys.exit(f"{name} failed: {r.stderr.decode(errors='replace').strip()}")
for _ in range(runs):
    for name, args, out, _ in tools:
        start = time.perf_counter()
        subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times[name].append((time.perf_counter() - start) * 1000.0)

# --- the pictures agree ---------------------------------------------------------

try:
    from PIL import Image, ImageChops
except ImportError:
    Image = None
reference = Image.open(ours).convert("RGBA") if Image else None

ours_median = statistics.median(times["avatar-maker"])
print()
print(f"{'tool':<13} {'median ms':>10} {'min ms':>8} {'vs ours':>8}  {'PNG bytes':>10}  "
      f"{'max diff':>8}  note")
for name, args, out, note in tools:
    median = statistics.median(times[name])
    diff = "-"
    if reference is not None and name != "avatar-maker":
        extrema = ImageChops.difference(reference, Image.open(out).convert("RGBA")).getextrema()
        diff = str(max(high for _, high in extrema))
    print(f"{name:<13} {median:>10.1f} {min(times[name]):>8.1f} {median / ours_median:>7.2f}x  "
          f"{os.path.getsize(out):>10}  {diff:>8}  {note}")
print("(max diff: the largest channel difference from avatar-maker's picture, 0..255)")

peers = [statistics.median(times[name]) for name, *_ in tools if name != "avatar-maker"]
if not peers:
    sys.exit("no peer tool installed: scripts/deps.sh --test installs them")
print(f"ratio avatar-maker/best-peer: {ours_median / min(peers):.2f}")
PYTHON
