#!/usr/bin/env bash
# Times one whole avatar export by `avatar-maker render` against the same
# composite made by the usual image tools: Pillow, libvips and ImageMagick.
#
# Two avatars: "packaged" shows a part on every leaf layer of the packaged
# avatar (several parts on the multiselect layers), "heavy" is the 16-layer
# avatar that bench/heavy_avatar.py makes (a background, ten 1024 x 1024,
# three 512 x 512 and two 256 x 256 pictures); both have colours on hair and
# skin. Every tool decodes the same part pictures, tints them with the same
# colours inside its timing, places them at the offsets of the image size
# table, composites them in depth order and writes a PNG at the same zlib
# level as the exporter, unfiltered where the tool lets one choose. Each run
# is a fresh process, ours included, so process start-up counts for
# everybody. libvips runs twice: as a small C program against the library
# that does the whole export in one process (bench/vips_composite.c, built
# here with the C compiler and pkg-config), and, for reference, as its
# command line, which runs one operation per process. The runs are interleaved: every
# round runs each tool once, in a shuffled order, so that the machine's noise
# falls on all of them. Every output is compared with an independent float
# composite of the colour rule (numpy), and the table gives each tool's
# median, minimum and maximum.
#
# Usage, from the repository root after the build:
#   bench/export_vs_peers.sh
# Environment:
#   AVATAR_MAKER  the program (default build/avatar-maker in the repository)
#   AVATAR_ASSETS its packaged data (default build/assets in the repository)
#   RUNS          runs per tool (default 15)
#   PNG_LEVEL     zlib level of every tool's PNG (default: the exporter's)
#   KEEP_DIR      keep the inputs and outputs in this folder
#   WORKLOADS     "packaged heavy" (default), or one of them
#   SIZES         smaller pictures avatar-maker also renders (--size), timed in
#                 the same rounds (default "256 512"; empty for none)
#   AVATAR_MAKER_BEFORE  another build of the program, timed beside it
# The last lines are "best peer (W): TOOL" and "ratio avatar-maker/best-peer
# (W): R" per avatar W, the best peer taken from the same run; R below 1
# means avatar-maker was the fastest.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${AVATAR_MAKER:-$root/build/avatar-maker}
assets=${AVATAR_ASSETS:-$root/build/assets}
runs=${RUNS:-15}
workloads=${WORKLOADS:-packaged heavy}
sizes=${SIZES-256 512}
before=${AVATAR_MAKER_BEFORE:-}
if [ -n "$before" ]; then before=$(cd "$(dirname "$before")" && pwd)/$(basename "$before"); fi
[ -x "$bin" ] || { echo "export_vs_peers: no program at $bin (build first, or set AVATAR_MAKER)" >&2; exit 2; }
[ -f "$assets/xml/avatar.xml" ] || { echo "export_vs_peers: no packaged data at $assets (set AVATAR_ASSETS)" >&2; exit 2; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
assets=$(cd "$assets" && pwd)
level=${PNG_LEVEL:-$(sed -n 's/.*kPngCompression = \([0-9]\).*/\1/p' "$root/src/files/TransparencyCapture.h")}
level=${level:-6}

# Pillow (and numpy, for the float composite the outputs are checked against)
# must be importable by the Python that runs its command; a Python from a
# version manager often lacks the Debian packages, so the system one is tried
# too. The driver itself needs nothing beyond the standard library.
pil_python=""
for py in python3 /usr/bin/python3; do
  if command -v "$py" >/dev/null 2>&1 && "$py" -c "import PIL, numpy" 2>/dev/null; then
    pil_python=$(command -v "$py")
    break
  fi
done
vips_bin=$(command -v vips || true)
# The one-process libvips peer, built from its source when the library's
# headers are there (libvips-dev).
vips_one=""
if pkg-config --exists vips 2>/dev/null && command -v cc >/dev/null 2>&1; then
  vips_build=$(mktemp -d)
  if cc -O2 -o "$vips_build/vips_composite" "$root/bench/vips_composite.c" $(pkg-config --cflags --libs vips); then
    vips_one=$vips_build/vips_composite
  fi
fi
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
  trap 'rm -rf "$work" ${vips_build:+"$vips_build"}' EXIT
elif [ -n "${vips_build:-}" ]; then
  trap 'rm -rf "$vips_build"' EXIT
fi
mkdir -p "$work"

driver_python=${pil_python:-$(command -v python3)}
"$driver_python" - "$bin" "$assets" "$runs" "$level" "$work" "$pil_python" "$vips_bin" "$magick_bin" \
  "$workloads" "$before" "$root/bench/heavy_avatar.py" "$vips_one" "$sizes" <<'PYTHON'
import json
import os
import random
import statistics
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

(binary, assets, runs, level, work, pil_python, vips_bin, magick_bin, workloads, before,
 heavy_script, vips_one, sizes) = sys.argv[1:]
sizes = [int(v) for v in sizes.split()]
runs, level = int(runs), int(level)
SIDE = 1024
WHITE = (1.0, 1.0, 1.0, 1.0)
COLORS = {  # tag -> RGBA factors, as an avatar document stores them
    "hair": (0.5019608, 0.2509804, 0.0, 1.0),
    "skin": (0.9490196, 0.7607843, 0.6117647, 1.0),
}

try:
    import numpy
    from PIL import Image
except ImportError:
    numpy = Image = None

# --- an avatar: its document and the pieces to composite ----------------------


def read_sizes(images):
    sizes = {}
    with open(os.path.join(images, "sizes.txt")) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 4:
                sizes[fields[0]] = tuple(int(v) for v in fields[1:])
    return sizes


def part_count(assets, title):
    n = 0
    while os.path.exists(os.path.join(assets, "p", f"{title}_{n}.png")):
        n += 1
    return n


def packaged_selection(assets, top):
    """A part on every layer; several, spread over its range, on a multiselect one."""
    selection = {}
    for k, layer in enumerate(l for l in top if l.tag == "layer"):
        title = layer.get("file")
        count = part_count(assets, title)
        if count == 0:
            continue
        if layer.get("multiselect") == "true":
            selection[title] = sorted({i * count // min(3, count) for i in range(min(3, count))})
        else:
            selection[title] = [(3 * k + 1) % count]
    return selection


def workload(name, assets, avatar=None):
    """The document (written unless given) and the pieces, bottom first:
    picture, top-left corner, tint."""
    images = os.path.join(assets, "images")
    sizes = read_sizes(images)
    top = ET.parse(os.path.join(assets, "xml", "avatar.xml")).getroot()
    if avatar:
        with open(avatar) as f:
            document = json.load(f)
        selection = {entry["title"]: entry["parts"] for entry in document["parts"]}
        colours = {entry["tag"]: tuple(entry["color"]) for entry in document["colors"]}
    else:
        selection, colours = packaged_selection(assets, top), COLORS
        avatar = os.path.join(work, f"{name}.avatar")
        with open(avatar, "w") as f:
            f.write('{\n"parts" : [\n')
            f.write(",\n".join('{"title" : "%s", "parts" : [%s]}' % (t, ", ".join(map(str, p)))
                               for t, p in selection.items()))
            f.write('\n],\n"colors" : [\n')
            f.write(",\n".join('{"tag" : "%s", "color" : [%s]}' % (t, ", ".join(f"{v:.7g}" for v in c))
                               for t, c in colours.items()))
            f.write("\n]\n}\n")
    leaves = []  # (z, order, title, tag, multiselect, parts)
    for layer in (l for l in top if l.tag == "layer"):
        title = layer.get("file")
        if title not in selection:
            continue
        multiselect = layer.get("multiselect") == "true"
        children = [c for c in layer if c.tag == "layer"]
        for child in children or [layer]:
            leaves.append((int(child.get("z", "0")), len(leaves), child.get("file"), child.get("tag", ""),
                           multiselect or child.get("multiselect") == "true", selection[title]))
    leaves.sort()  # by depth; equal depths keep document order
    pieces = []
    for _, _, title, tag, multiselect, parts in leaves:
        for n in parts:
            picture = f"{title}_{n}"
            path = os.path.join(images, picture + ".png")
            if not os.path.exists(path):
                continue
            size, finish_x, finish_y = sizes.get(picture, (None, 0, 0))
            if size is None:
                with open(path, "rb") as f:
                    size = int.from_bytes(f.read(24)[16:20], "big")
            # A multiselect layer colours each part by its picture's own name.
            tint = tuple(colours.get(picture if multiselect else tag, WHITE))
            pieces.append((path, SIDE - size - finish_x, finish_y, tint))
    # The peers start from the bottom picture when it fills the canvas, as the
    # packaged backgrounds do; otherwise from a transparent picture made here.
    bottom = os.path.basename(pieces[0][0])[:-4] if pieces else ""
    if not pieces or pieces[0][1:3] != (0, 0) or sizes.get(bottom, (0,))[0] != SIDE or pieces[0][3] != WHITE:
        import struct
        import zlib
        clear = os.path.join(work, "clear.png")
        raw = zlib.compress(b"".join(b"\0" + bytes(SIDE * 4) for _ in range(SIDE)))
        chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +
                                    struct.pack(">I", zlib.crc32(kind + body)))
        with open(clear, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0)) +
                    chunk(b"IDAT", raw) + chunk(b"IEND", b""))
        pieces.insert(0, (clear, 0, 0, WHITE))
    return avatar, pieces, len(leaves)


# --- the commands: each tool's runs are lists of commands, timed together ------


def tools_for(name, assets, avatar, pieces):
    tools = []  # (tool, commands, output, note)
    ours = os.path.join(work, f"{name}-avatar-maker.png")
    tools.append(("avatar-maker", [[binary, "render", avatar, "-o", ours, "--assets", assets]], ours, ""))
    if before:
        out = os.path.join(work, f"{name}-before.png")
        tools.append(("before", [[before, "render", avatar, "-o", out, "--assets", assets]], out,
                      "the other build"))
    # Smaller pictures of the same avatar: only avatar-maker makes them here.
    for size in sizes:
        for label, program in [("avatar-maker", binary)] + ([("before", before)] if before else []):
            out = os.path.join(work, f"{name}-{label}-{size}.png")
            tools.append((f"{label} {size}", [[program, "render", avatar, "-o", out, "--assets", assets, "--size",
                                               str(size)]], out, f"{size} x {size}"))
    tinted = [(i, p) for i, p in enumerate(pieces) if p[3] != WHITE]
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
        out = os.path.join(work, f"{name}-pillow.png")
        args = [pil_python, script, out, str(level)]
        for path, x, y, tint in pieces:
            args += [path, str(x), str(y)] + [repr(v) for v in tint]
        tools.append(("Pillow", [args], out, "tint: Image.point; no row filter setting (adaptive)"))
    if vips_one:
        # The whole export in one process, the tint inside it (vips_linear, as below).
        out = os.path.join(work, f"{name}-vips-one.png")
        args = [vips_one, out, str(level)]
        for path, x, y, tint in pieces:
            args += [path, str(x), str(y)] + [repr(v) for v in tint]
        tools.append(("libvips", [args], out,
                      f"one process: vips_linear (tint) x {len(tinted)}, vips_composite; unfiltered"))
    if vips_bin:
        # The vips command runs one operation: the tinted pictures are made by
        # "vips linear" commands that belong to the timed run.
        commands, inputs = [], []
        for i, (path, x, y, tint) in enumerate(pieces):
            if tint != WHITE:
                made = os.path.join(work, f"{name}-vips-tinted-{i}.v")
                commands.append([vips_bin, "linear", path, made, " ".join(map(repr, tint)), "0 0 0 0", "--uchar"])
                path = made
            inputs.append(path)
        out = os.path.join(work, f"{name}-vips.png")
        commands.append([vips_bin, "composite", " ".join(inputs), f"{out}[compression={level},filter=none]",
                         " ".join(["2"] * (len(pieces) - 1)),  # 2 is "over"
                         "--x", " ".join(str(p[1]) for p in pieces[1:]),
                         "--y", " ".join(str(p[2]) for p in pieces[1:])])
        tools.append(("libvips CLI", commands, out,
                      f"{len(commands)} processes: {len(tinted)} x vips linear (tint), vips composite; unfiltered"))
    if magick_bin:
        out = os.path.join(work, f"{name}-imagemagick.png")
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
        # png:compression-filter=1 writes every row unfiltered; 0 is the
        # default (adaptive filters, as without the option).
        args += ["-depth", "8", "-define", f"png:compression-level={level}", "-define", "png:compression-filter=1",
                 f"PNG32:{out}"]
        tools.append(("ImageMagick", [args], out, "tint: -evaluate multiply; unfiltered"))
    return tools


def version(tool):
    try:
        if tool == "Pillow":
            return subprocess.run([pil_python, "-c", "import PIL; print(PIL.__version__)"], capture_output=True,
                                  text=True).stdout.strip()
        if tool.startswith("libvips") and vips_bin:
            return subprocess.run([vips_bin, "--version"], capture_output=True, text=True).stdout.split("-")[-1].strip()
        if tool == "ImageMagick":
            return subprocess.run([magick_bin, "-version"], capture_output=True, text=True).stdout.split()[2]
    except (OSError, IndexError):
        pass
    return ""


# --- the independent composite: the colour rule in float, never rounded between ---


def float_composite(pieces):
    canvas = numpy.zeros((SIDE, SIDE, 4), numpy.float64)
    for path, x, y, tint in pieces:
        picture = numpy.asarray(Image.open(path).convert("RGBA"), numpy.float64) / 255.0 * numpy.array(tint)
        h, w = picture.shape[:2]
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(SIDE, x + w), min(SIDE, y + h)
        if x0 >= x1 or y0 >= y1:
            continue
        p = picture[y0 - y:y1 - y, x0 - x:x1 - x]
        c = canvas[y0:y1, x0:x1]
        t = numpy.clip(p[..., 3:4], 0.0, 1.0)
        blended = c + (p - c) * t
        blended[..., 3] += p[..., 3]
        canvas[y0:y1, x0:x1] = numpy.where(c[..., 3:4] == 0, p, blended)
    return numpy.floor(numpy.clip(canvas, 0.0, 1.0) * 255.0 + 0.5).astype(numpy.int16)


def max_difference(reference, out):
    got = numpy.asarray(Image.open(out).convert("RGBA"), numpy.int16)
    return int(numpy.abs(got - reference).max())


# --- the runs --------------------------------------------------------------------

ratios = []
for name in workloads.split():
    if name == "packaged":
        avatar, pieces, leaf_count = workload(name, assets)
        tool_assets = assets
    elif name == "heavy":
        if not pil_python:
            print("heavy: needs Pillow to make its pictures (python3-pil), skipped")
            continue
        subprocess.run([pil_python, heavy_script, assets, os.path.join(work, "heavy")], check=True,
                       stdout=subprocess.DEVNULL)
        tool_assets = os.path.join(work, "heavy", "assets")
        avatar, pieces, leaf_count = workload(name, tool_assets, os.path.join(work, "heavy", "heavy.avatar"))
    else:
        sys.exit(f"unknown workload {name}: packaged or heavy")
    tools = tools_for(name, tool_assets, avatar, pieces)
    tinted_count = sum(1 for p in pieces if p[3] != WHITE)
    print(f"\n{name}: {len(pieces)} pictures on {leaf_count} leaf layers, {tinted_count} tinted; "
          f"PNG zlib level {level}; {runs} interleaved rounds")

    def run(commands, check):
        for command in commands:
            r = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            if check and r.returncode != 0:
                sys.exit(f"{command[0]} failed: {r.stderr.decode(errors='replace').strip()}")

    for tool, commands, out, _ in tools:  # one untimed run each: warm caches, check it works
        run(commands, True)
    times = {tool: [] for tool, *_ in tools}
    order = list(range(len(tools)))
    shuffle = random.Random(17)
    for _ in range(runs):
        shuffle.shuffle(order)
        for k in order:
            tool, commands, out, _ = tools[k]
            start = time.perf_counter()
            run(commands, True)
            times[tool].append((time.perf_counter() - start) * 1000.0)

    reference = float_composite(pieces) if numpy is not None else None
    ours = statistics.median(times["avatar-maker"])
    print(f"{'tool':<20} {'median ms':>9} {'min-max ms':>14} {'vs ours':>8} {'PNG bytes':>10} {'max diff':>8}  note")
    for tool, commands, out, note in tools:
        median = statistics.median(times[tool])
        spread = f"{min(times[tool]):.1f}-{max(times[tool]):.1f}"
        ours_sized = tool.split()[0] in ("avatar-maker", "before") and tool not in ("avatar-maker", "before")
        diff = str(max_difference(reference, out)) if reference is not None and not ours_sized else "-"
        label = f"{tool} {version(tool)}".strip()
        print(f"{label:<20} {median:>9.1f} {spread:>14} {median / ours:>7.2f}x {os.path.getsize(out):>10} "
              f"{diff:>8}  {note}")
    print("(max diff: the largest channel difference from the float composite of the colour rule, 0..255"
          + ("" if reference is not None else "; numpy missing, not compared") + ")")
    peers = {t: statistics.median(times[t]) for t, *_ in tools if t.split()[0] not in ("avatar-maker", "before")}
    if peers:
        best = min(peers, key=peers.get)
        ratios.append(f"best peer ({name}): {best} {peers[best]:.1f} ms")
        ratios.append(f"ratio avatar-maker/best-peer ({name}): {ours / peers[best]:.2f}")
    if before:
        ratios.append(f"ratio avatar-maker/before ({name}): {ours / statistics.median(times['before']):.2f}")
    for size in sizes:
        sized = statistics.median(times[f"avatar-maker {size}"])
        line = f"ratio avatar-maker {size}/1024 ({name}): {sized / ours:.2f}"
        if before:
            line += f", before {size}/1024: {statistics.median(times[f'before {size}']) / statistics.median(times['before']):.2f}"
        ratios.append(line)

print()
if not ratios:
    sys.exit("no peer tool installed: scripts/deps.sh --test installs them")
print("\n".join(ratios))
PYTHON
