#!/usr/bin/env bash
# The render service against what a site would run instead: a Node service of
# the same shape on DiceBear and resvg (bench/peer_service.mjs, the Lorelei
# style to PNG). wrk asks each for pictures of seeds never asked before, so
# every answer is a render, at 256 and 1024 pixels, with the service (and the
# peer's processes) on 1 and on 8 cores; wrk runs on cores of its own.
#
#   bench/serve_vs_peer.sh                      # after a release build
#   AVATAR_MAKER=build/avatar-maker DURATION=10 CORES="1 8" SIZES="256 1024" bench/serve_vs_peer.sh
#
# Prints requests per second and p50/p99 latency per row, the rate per core,
# and the ratios the aims speak of. Needs wrk and node (scripts/deps.sh
# --test installs wrk; the asset build installs the npm packages).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
maker=${AVATAR_MAKER:-$root/build/avatar-maker}
modules=${AVATAR_NODE_MODULES:-$root/assets/node_modules}
duration=${DURATION:-10}
cores_list=${CORES:-"1 8"}
sizes=${SIZES:-"256 1024"}
# wrk's own cores: the last four of the machine.
total=$(nproc)
load_cores="$((total - 4))-$((total - 1))"

for tool in wrk node taskset; do
  command -v "$tool" >/dev/null || { echo "serve_vs_peer: $tool is missing (scripts/deps.sh --test)"; exit 2; }
done
[ -x "$maker" ] || { echo "serve_vs_peer: no program at $maker (build the release preset first)"; exit 2; }
[ -d "$modules/@dicebear/core" ] || { echo "serve_vs_peer: no npm packages in $modules (build the assets)"; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]+"${pids[@]}"}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# The peer's script finds its packages beside it.
cp "$here/peer_service.mjs" "$work/"
ln -s "$modules" "$work/node_modules"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_up() {  # url
  for _ in $(seq 1 200); do
    curl -sf -o /dev/null "$1/healthz" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "serve_vs_peer: nothing answers at $1"; exit 1
}
stop() {  # pid
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  pids=("${pids[@]/$1}")
}
# wrk's figures: requests per second, p50 and p99 in ms.
measure() {  # url size connections
  local out
  out=$(SIZE=$2 taskset -c "$load_cores" wrk -t4 -c"$3" -d"${duration}s" --latency -s "$here/unique_seeds.lua" "$1")
  local rps p50 p99 errors
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx/ {print $5} /Socket errors/ {print "socket:" $0}' <<<"$out")
  echo "$rps $(to_ms "$p50") $(to_ms "$p99") ${errors:-0}"
}
to_ms() {  # 1.23ms | 456.00us | 1.2s
  awk -v v="$1" 'BEGIN { n = v + 0; if (v ~ /us$/) n /= 1000; else if (v ~ /ms$/) n += 0; else if (v ~ /s$/) n *= 1000; printf "%.2f", n }'
}

echo "| tool | cores | size | requests/s | per core | p50 ms | p99 ms | non-2xx |"
echo "|---|---|---|---|---|---|---|---|"
declare -A rate
for cores in $cores_list; do
  set_cores="0-$((cores - 1))"
  connections=$((cores * 4))
  for size in $sizes; do
    port=$(free_port)
    taskset -c "$set_cores" "$maker" serve --port "$port" --threads "$cores" --cache-mib 0 --queue 100000 \
      >"$work/serve.log" 2>&1 &
    pid=$!; pids+=("$pid")
    wait_up "http://127.0.0.1:$port"
    read -r rps p50 p99 errors < <(measure "http://127.0.0.1:$port" "$size" "$connections")
    stop "$pid"
    rate[avatar-maker,$cores,$size]=$rps
    printf "| avatar-maker serve | %s | %s | %.0f | %.0f | %s | %s | %s |\n" "$cores" "$size" "$rps" \
      "$(awk -v r="$rps" -v c="$cores" 'BEGIN{print r/c}')" "$p50" "$p99" "$errors"

    port=$(free_port)
    taskset -c "$set_cores" node "$work/peer_service.mjs" --port "$port" --workers "$cores" >"$work/peer.log" 2>&1 &
    pid=$!; pids+=("$pid")
    wait_up "http://127.0.0.1:$port"
    read -r rps p50 p99 errors < <(measure "http://127.0.0.1:$port" "$size" "$connections")
    stop "$pid"
    rate[peer,$cores,$size]=$rps
    printf "| DiceBear + resvg (Node) | %s | %s | %.0f | %.0f | %s | %s | %s |\n" "$cores" "$size" "$rps" \
      "$(awk -v r="$rps" -v c="$cores" 'BEGIN{print r/c}')" "$p50" "$p99" "$errors"
  done
done
echo
for cores in $cores_list; do
  ours=${rate[avatar-maker,$cores,256]:-}
  theirs=${rate[peer,$cores,256]:-}
  big=${rate[avatar-maker,$cores,1024]:-}
  [ -n "$ours" ] && [ -n "$theirs" ] &&
    awk -v a="$ours" -v b="$theirs" -v c="$cores" 'BEGIN{printf "ratio avatar-maker/peer at 256 px on %d cores: %.2f (aim: at least 10)\n", c, a/b}'
  [ -n "$big" ] && [ -n "$theirs" ] &&
    awk -v a="$big" -v b="$theirs" -v c="$cores" 'BEGIN{printf "ratio avatar-maker 1024 px / peer 256 px on %d cores: %.2f (aim: above 1)\n", c, a/b}'
done
