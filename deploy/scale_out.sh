#!/usr/bin/env bash
# Three copies of the render service behind nginx, all on 127.0.0.1: starts
# them and Debian's nginx (as a process of this script, with its own
# configuration in a temporary folder), sends requests through nginx, and
# shows that the load spreads over the copies and that every copy answers
# the same request with the same bytes. Stops everything it started.
#
#   deploy/scale_out.sh [REQUESTS]          # after a build (default 300)
#   AVATAR_MAKER=build/avatar-maker COPIES=3 deploy/scale_out.sh
#
# Exits 0 when every request was answered with 200, every copy took a share
# and the copies' bytes agree; 1 otherwise; 2 when something is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
maker=${AVATAR_MAKER:-$root/build/avatar-maker}
copies=${COPIES:-3}
requests=${1:-300}
nginx_bin=${NGINX:-$(command -v nginx || echo /usr/sbin/nginx)}

[ -x "$maker" ] || { echo "scale_out: no program at $maker (build it first)"; exit 2; }
[ -x "$nginx_bin" ] || { echo "scale_out: nginx is missing (scripts/deps.sh --test installs it)"; exit 2; }
command -v curl >/dev/null || { echo "scale_out: curl is missing"; exit 2; }

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]+"${pids[@]}"}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]+"${pids[@]}"}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_up() {  # url
  for _ in $(seq 1 300); do
    curl -sf -o /dev/null "$1/healthz" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "scale_out: nothing answers at $1"; exit 1
}

ports=()
upstreams=""
for i in $(seq 1 "$copies"); do
  port=$(free_port)
  "$maker" serve --port "$port" --threads 2 >"$work/copy$i.log" 2>&1 &
  pids+=("$!")
  ports+=("$port")
  upstreams+="        server 127.0.0.1:$port max_fails=0;"$'\n'
done
for port in "${ports[@]}"; do wait_up "http://127.0.0.1:$port"; done
echo "scale_out: $copies copies on ports ${ports[*]}"

front=$(free_port)
for d in client_body proxy fastcgi uwsgi scgi; do mkdir -p "$work/$d" && chmod 777 "$work/$d"; done
touch "$work/access.log" "$work/error.log" && chmod 666 "$work/access.log" "$work/error.log"
awk -v work="$work" -v port="$front" -v up="$upstreams" '
  /@UPSTREAMS@/ { printf "%s", up; next }
  { gsub("@WORK@", work); gsub("@PORT@", port); print }' "$here/nginx.conf" >"$work/nginx.conf"
"$nginx_bin" -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
pids+=("$!")
wait_up "http://127.0.0.1:$front"
echo "scale_out: nginx on http://127.0.0.1:$front"

# Requests through nginx, eight at a time, each seed twice.
seq 1 "$requests" | sed 's/^/seed/' | awk '{print; print}' |
  xargs -P 8 -I{} curl -s -o /dev/null -w '%{http_code}\n' \
    "http://127.0.0.1:$front/v1/avatar.png?seed={}&size=128" >"$work/codes.txt"
total=$(wc -l <"$work/codes.txt")
good=$(grep -c '^200$' "$work/codes.txt" || true)
echo "scale_out: $good of $total requests through nginx answered 200"

status=0
[ "$good" -eq "$total" ] || status=1
echo "scale_out: requests per copy (nginx's log, then each copy's /metrics):"
for port in "${ports[@]}"; do
  logged=$(grep -c "^127.0.0.1:$port " "$work/access.log" || true)
  counted=$(curl -s "http://127.0.0.1:$port/metrics" |
    awk '/^avatar_http_requests_total\{code="200"\}/ {print $2}')
  echo "  127.0.0.1:$port  $logged  (${counted:-0} answered 200)"
  [ "$logged" -gt 0 ] || status=1
done

# The same requests straight to every copy, and through nginx: one set of bytes.
for query in "seed=alice" "seed=bob&size=256&round=1" "seed=carol&size=64&transparent=1"; do
  sums=$(for port in "${ports[@]}" "$front"; do
    curl -s "http://127.0.0.1:$port/v1/avatar.png?$query" | sha256sum | cut -c1-16
  done | sort -u)
  tags=$(for port in "${ports[@]}"; do
    curl -s -o /dev/null -D - "http://127.0.0.1:$port/v1/avatar.png?$query" | tr -d '\r' | awk -F': ' 'tolower($1)=="etag" {print $2}'
  done | sort -u)
  if [ "$(wc -l <<<"$sums")" -eq 1 ] && [ "$(wc -l <<<"$tags")" -eq 1 ]; then
    echo "scale_out: $query: the same bytes ($sums) and tag $tags from every copy and through nginx"
  else
    echo "scale_out: $query: the copies differ: $sums / $tags"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "scale_out: passed" || echo "scale_out: FAILED"
exit "$status"
