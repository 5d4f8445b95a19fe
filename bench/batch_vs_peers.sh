#!/usr/bin/env bash
# Batch throughput: many seeded avatars rendered by `avatar-maker render` on
# one worker and on one worker per core, against the same composites made by
# Pillow, libvips and ImageMagick, one at a time and one per core in parallel.
# The peers' commands are those of export_vs_peers.sh (bench/peer_commands.py).
#
# Every avatar is a seeded random avatar (`avatar-maker random --seed`), so
# the batch has as many different part pictures as real accounts would; every
# tool composites each of them from its part pictures and writes one PNG at
# the exporter's zlib level. Each tool's batch runs as: avatar-maker one
# process with --jobs 1 or --jobs CORES; Pillow one Python process per worker
# over its share of the list; vips and ImageMagick one command per avatar, as
# many at once as there are workers. In the one-thread runs every tool is held
# to one thread (VIPS_CONCURRENCY=1, MAGICK_THREAD_LIMIT=1, OMP_NUM_THREADS=1),
# and in the parallel runs each worker is, so that no tool oversubscribes the
# cores. Runs of the tools take turns, so that the machine's noise falls on all.
#
# Usage, from the repository root after the build:
#   bench/batch_vs_peers.sh
# Environment:
#   AVATAR_MAKER  the program (default build/avatar-maker in the repository)
#   AVATAR_ASSETS its packaged data (default build/assets in the repository)
#   AVATARS       avatars per batch (default 120)
#   RUNS          batches per tool and thread count (default 3; medians)
#   JOBS          workers of the parallel runs (default: the number of cores)
#   KEEP_DIR      keep the inputs and outputs in this folder
# The last line is "throughput ratio avatar-maker/best-peer (all cores): R";
# R above 1 means avatar-maker renders more avatars per second.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${AVATAR_MAKER:-$root/build/avatar-maker}
assets=${AVATAR_ASSETS:-$root/build/assets}
count=${AVATARS:-120}
runs=${RUNS:-3}
jobs=${JOBS:-$(nproc)}
[ -x "$bin" ] || { echo "batch_vs_peers: no program at $bin (build first, or set AVATAR_MAKER)" >&2; exit 2; }
[ -f "$assets/xml/avatar.xml" ] || { echo "batch_vs_peers: no packaged data at $assets (set AVATAR_ASSETS)" >&2; exit 2; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
assets=$(cd "$assets" && pwd)
level=$(sed -n 's/.*kPngCompression = \([0-9]\).*/\1/p' "$root/src/files/TransparencyCapture.h")
level=${level:-6}

# The same tool lookups as export_vs_peers.sh.
pil_python=""
for py in python3 /usr/bin/python3; do
  if command -v "$py" >/dev/null 2>&1 && "$py" -c "import PIL" 2>/dev/null; then
    pil_python=$(command -v "$py")
    break
  fi
done
vips_bin=$(command -v vips || true)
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
PYTHONPATH="$root/bench${PYTHONPATH:+:$PYTHONPATH}" "$driver_python" - "$bin" "$assets" "$count" "$runs" "$jobs" \
  "$level" "$work" "$pil_python" "$vips_bin" "$magick_bin" <<'PYTHON'
import concurrent.futures
import os
import shutil
import statistics
import subprocess
import sys
import time

import peer_commands as peers

binary, assets, count, runs, jobs, level, work, pil_python, vips_bin, magick_bin = sys.argv[1:]
count, runs, jobs, level = int(count), int(runs), int(jobs), int(level)
single = dict(os.environ, VIPS_CONCURRENCY="1", MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")

# --- the avatars ---------------------------------------------------------------

seeds = [f"account-{i}" for i in range(count)]
with open(os.path.join(work, "seeds.txt"), "w") as f:
    f.write("".join(s + "\n" for s in seeds))
inputs = os.path.join(work, "avatars")
os.makedirs(inputs, exist_ok=True)
documents = []
for seed in seeds:
    path = os.path.join(inputs, seed + ".avatar")
    subprocess.run([binary, "random", "--seed", seed, "-o", path, "--assets", assets], check=True,
                   stdout=subprocess.DEVNULL)
    documents.append(path)
catalogue = peers.Catalogue(assets)
clear = os.path.join(work, "clear.png")
peers.write_clear_picture(clear)
pieces = [catalogue.pieces(d, clear) for d in documents]
print(f"{count} seeded avatars, {statistics.mean(len(p) for p in pieces):.1f} pictures each on average; "
      f"PNG zlib level {level}; {runs} batches per tool; parallel runs on {jobs} workers "
      f"({os.cpu_count()} cores)")


def out_dir(tool, threads):
    d = os.path.join(work, "out", f"{tool}-{threads}")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    return d


def run_pool(commands, workers, env):
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for r in pool.map(lambda c: subprocess.run(c, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env),
                          commands):
            if r.returncode != 0:
                sys.exit(f"a peer command failed: {r.stderr.decode(errors='replace').strip()}")


# --- the batches ---------------------------------------------------------------

def ours(workers):
    d = out_dir("avatar-maker", workers)
    subprocess.run([binary, "render", "--seeds", os.path.join(work, "seeds.txt"), "-o", d, "--assets", assets,
                    "--jobs", str(workers)], check=True, stdout=subprocess.DEVNULL, env=single)
    return d


tools = [("avatar-maker", ours)]

if pil_python:
    script = os.path.join(work, "pillow_batch.py")
    with open(script, "w") as f:
        f.write(peers.PILLOW_BATCH)

    def pillow(workers):
        d = out_dir("pillow", workers)
        lists = []
        for w in range(workers):
            path = os.path.join(work, f"pillow-{workers}-{w}.txt")
            with open(path, "w") as f:
                for i in range(w, count, workers):
                    f.write(peers.pillow_line(pieces[i], os.path.join(d, seeds[i] + ".png"), level))
            lists.append([pil_python, script, path])
        run_pool(lists, workers, single)
        return d
    tools.append(("Pillow", pillow))
else:
    print("Pillow: not installed (python3-pil), skipped")

if vips_bin:
    # The commands and their tinted inputs are made once, outside the timing.
    prepared = os.path.join(work, "vips-inputs")
    os.makedirs(prepared, exist_ok=True)
    vips_out = {}
    for workers in (1, jobs):
        d = out_dir("vips", workers)
        vips_out[workers] = (d, [peers.vips_command(vips_bin, pieces[i], os.path.join(d, seeds[i] + ".png"), level,
                                                    prepared, f"{i}") for i in range(count)])

    def vips_batch(workers):
        d, commands = vips_out[workers]
        for f in os.listdir(d):
            os.remove(os.path.join(d, f))
        run_pool(commands, workers, single)
        return d
    tools.append(("libvips", vips_batch))
else:
    print("libvips: not installed (libvips-tools), skipped")

if magick_bin:
    def magick(workers):
        d = out_dir("imagemagick", workers)
        run_pool([peers.magick_command(magick_bin, pieces[i], os.path.join(d, seeds[i] + ".png"), level)
                  for i in range(count)], workers, single)
        return d
    tools.append(("ImageMagick", magick))
else:
    print("ImageMagick: not installed (imagemagick), skipped")

rates = {(name, w): [] for name, _ in tools for w in (1, jobs)}
for name, fn in tools:  # one untimed parallel batch each: warm caches, check it works
    fn(jobs)
for _ in range(runs):
    for workers in (1, jobs):
        for name, fn in tools:
            start = time.perf_counter()
            d = fn(workers)
            seconds = time.perf_counter() - start
            written = len([f for f in os.listdir(d) if f.endswith(".png")])
            if written != count:
                sys.exit(f"{name} wrote {written} of {count} pictures")
            rates[(name, workers)].append(count / seconds)

# --- the pictures agree ----------------------------------------------------------

try:
    from PIL import Image, ImageChops
except ImportError:
    Image = None
diffs = {}
if Image:
    for name, _ in tools[1:]:
        folder = {"Pillow": "pillow", "libvips": "vips", "ImageMagick": "imagemagick"}[name]
        worst = 0
        for seed in seeds[:10]:
            a = Image.open(os.path.join(work, "out", f"avatar-maker-{jobs}", seed + ".png")).convert("RGBA")
            b = Image.open(os.path.join(work, "out", f"{folder}-{jobs}", seed + ".png")).convert("RGBA")
            worst = max(worst, max(high for _, high in ImageChops.difference(a, b).getextrema()))
        diffs[name] = worst

print()
print(f"{'tool':<13} {'1 thread /s':>12} {f'{jobs} workers /s':>16} {'speed-up':>9}  {'max diff':>8}")
for name, _ in tools:
    one = statistics.median(rates[(name, 1)])
    many = statistics.median(rates[(name, jobs)])
    print(f"{name:<13} {one:>12.1f} {many:>16.1f} {many / one:>8.1f}x  {str(diffs.get(name, '-')):>8}")
print("(avatars per second, medians; max diff: the largest channel difference from avatar-maker's "
      "pictures over the first 10 avatars, 0..255)")
peer_names = [name for name, _ in tools if name != "avatar-maker"]
if not peer_names:
    sys.exit("no peer tool installed: scripts/deps.sh --test installs them")
best_one = max(peer_names, key=lambda n: statistics.median(rates[(n, 1)]))
best_many = max(peer_names, key=lambda n: statistics.median(rates[(n, jobs)]))
ratio_one = statistics.median(rates[("avatar-maker", 1)]) / statistics.median(rates[(best_one, 1)])
ratio_many = statistics.median(rates[("avatar-maker", jobs)]) / statistics.median(rates[(best_many, jobs)])
print(f"throughput ratio avatar-maker/best-peer (1 thread, {best_one}): {ratio_one:.2f}")
print(f"throughput ratio avatar-maker/best-peer (all cores, {best_many}): {ratio_many:.2f}")
PYTHON
