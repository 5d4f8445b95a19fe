#!/usr/bin/env bash
# Times the editor's start and quit as whole processes, beside the bare
# process (`--help`: the program and its libraries loaded, nothing else), on
# the packaged data and on synthetic catalogues of many parts.
#
# Each start is `avatar-maker --headless --script quit.txt`: the editor
# starts, draws its first frame, quits and writes its automatic save, on a
# data folder that an untimed first start set up (a later start, as users
# mostly have it). The rounds are interleaved: every round runs each command
# once, in an order shuffled per round, so that a busy spell of the machine
# falls on all of them. The table gives each command's median, minimum and
# maximum and its ratio to the bare process; with AVATAR_MAKER_BEFORE, the
# other build's row is beside each and the ratio to it is printed.
#
# Before timing, a first start of every catalogue (with each build) writes the
# unlock counters (half of each layer's parts); they are printed per
# catalogue, and the run stops when the builds disagree.
#
# Usage, from the repository root after the build:
#   bench/startup_vs_bare.sh
# Environment:
#   AVATAR_MAKER  the program (default build/avatar-maker in the repository)
#   AVATAR_ASSETS its packaged data (default build/assets in the repository)
#   RUNS          rounds (default 15)
#   CATALOGUES    synthetic catalogues, LAYERSxPARTS (default "50x1000 100x2000";
#                 empty for the packaged data only)
#   PACK_DIR      where the synthetic packs are kept between runs (default
#                 /tmp/avatar-packs; a missing one is built with the asset tool)
#   AVATAR_MAKER_BEFORE  another build of the program, timed beside it
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${AVATAR_MAKER:-$root/build/avatar-maker}
assets=${AVATAR_ASSETS:-$root/build/assets}
runs=${RUNS:-15}
catalogues=${CATALOGUES-50x1000 100x2000}
pack_dir=${PACK_DIR:-/tmp/avatar-packs}
before=${AVATAR_MAKER_BEFORE:-}
[ -x "$bin" ] || { echo "startup_vs_bare: no program at $bin (build first, or set AVATAR_MAKER)" >&2; exit 2; }
[ -f "$assets/xml/avatar.xml" ] || { echo "startup_vs_bare: no packaged data at $assets (set AVATAR_ASSETS)" >&2; exit 2; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
assets=$(cd "$assets" && pwd)
if [ -n "$before" ]; then before=$(cd "$(dirname "$before")" && pwd)/$(basename "$before"); fi

for c in $catalogues; do
  if [ ! -f "$pack_dir/$c/xml/avatar.xml" ]; then
    echo "building the synthetic catalogue $c in $pack_dir/$c (once; it is kept)"
    mkdir -p "$pack_dir"
    (cd "$root/assets" && node tools/build.mjs --synthetic "$c" --out "$pack_dir/$c" --jobs "${JOBS:-4}")
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$bin" "$assets" "$runs" "$work" "$pack_dir" "$before" $catalogues <<'PYTHON'
import json
import os
import random
import statistics
import subprocess
import sys
import time

binary, assets, runs, work, pack_dir, before = sys.argv[1:7]
catalogues = sys.argv[7:]
runs = int(runs)
quit_script = os.path.join(work, "quit.txt")
with open(quit_script, "w") as f:
    f.write("quit\n")

builds = [("avatar-maker", binary)] + ([("before", before)] if before else [])
workloads = [("packaged", assets)] + [(c, os.path.join(pack_dir, c)) for c in catalogues]


def start_command(program, pack, data):
    return [program, "--headless", "--data-dir", data, "--assets", pack, "--script", quit_script]


def unlock_counters(data):
    with open(os.path.join(data, "settings.json")) as f:
        values = json.load(f)["values"]
    return {k: v for k, v in values.items() if k.startswith("unlocks-")}


commands = []  # (label, build, command)
for build, program in builds:
    commands.append(("bare (--help)", build, [program, "--help"]))
for name, pack in workloads:
    counters = {}
    for build, program in builds:
        data = os.path.join(work, f"{name}-{build}")
        started = time.perf_counter()
        r = subprocess.run(start_command(program, pack, data), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        first = (time.perf_counter() - started) * 1000
        if r.returncode != 0:
            sys.exit(f"{build} on {name} failed: {r.stderr.decode(errors='replace').strip()}")
        counters[build] = unlock_counters(data)
        parts = sum(counters[build].values())
        print(f"{name}: first start of {build} {first:.0f} ms, {len(counters[build])} unlock counters, "
              f"{parts} parts free")
        commands.append((f"start and quit, {name}", build, start_command(program, pack, data)))
    if len({json.dumps(c, sort_keys=True) for c in counters.values()}) > 1:
        sys.exit(f"{name}: the builds set up different unlock counters")

times = {(label, build): [] for label, build, _ in commands}
order = list(range(len(commands)))
shuffle = random.Random(17)
for _ in range(runs):
    shuffle.shuffle(order)
    for k in order:
        label, build, command = commands[k]
        started = time.perf_counter()
        r = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[(label, build)].append((time.perf_counter() - started) * 1000)
        if r.returncode != 0:
            sys.exit(f"{' '.join(command)} failed")

print(f"\n{runs} interleaved rounds; load average {os.getloadavg()[0]:.1f} at the end")
print(f"{'command':<34} {'build':<13} {'median ms':>9} {'min-max ms':>15} {'x bare':>7}")
bare = {build: statistics.median(times[("bare (--help)", build)]) for build, _ in builds}
for label, build, _ in commands:
    t = times[(label, build)]
    median = statistics.median(t)
    print(f"{label:<34} {build:<13} {median:>9.1f} {min(t):>7.1f}-{max(t):<7.1f} {median / bare[build]:>7.2f}")
print()
packaged = statistics.median(times[("start and quit, packaged", "avatar-maker")])
for name, _ in workloads[1:]:
    t = statistics.median(times[(f"start and quit, {name}", "avatar-maker")])
    print(f"ratio {name}/packaged: {t / packaged:.2f}")
print(f"ratio packaged/bare: {packaged / bare['avatar-maker']:.2f}")
if before:
    for name, _ in workloads:
        label = f"start and quit, {name}"
        ratio = statistics.median(times[(label, "avatar-maker")]) / statistics.median(times[(label, "before")])
        print(f"ratio avatar-maker/before ({name}): {ratio:.2f}")
PYTHON
