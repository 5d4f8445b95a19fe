#!/usr/bin/env bash
# Makes the screenshot gallery of the README: the editor as a user meets it,
# headless and reproducible (fixed seed, fresh data folder per shot).
# Usage: scripts/screenshots.sh [OUT_DIR]   (default docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots}
bin=build/avatar-maker
if [ ! -x "$bin" ]; then
  scripts/deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --parallel "$(nproc)" --target avatar-maker avatar_assets
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Extra options of the next shots, and a function that fills a shot's data folder first.
opts=()
setup=
# shot NAME SCREEN LANGUAGE SCRIPT-LINES...: one fresh session ending in a screenshot.
shot() {
  local name=$1 screen=$2 language=$3
  shift 3
  local dir="$work/$name"
  mkdir -p "$dir/gallery" "$dir/data"
  [ -z "$setup" ] || "$setup" "$dir/data"
  { printf '%s\n' "$@"; printf 'shot %s\nquit\n' "$out/$name.png"; } >"$dir/script.txt"
  "$bin" --headless --screen "$screen" --seed 11 --language "$language" --data-dir "$dir/data" \
    --gallery-dir "$dir/gallery" --script "$dir/script.txt" "${opts[@]}" >"$dir/log.txt" 2>&1 ||
    { echo "screenshot $name failed:"; grep -m3 "line [0-9]" "$dir/log.txt" || tail -5 "$dir/log.txt"; exit 1; }
  echo "$out/$name.png"
}

# A friendlier avatar than the first start's: a few chosen parts and colours.
edit=("wait 0.5" "tap-object Icon 4" "tap-object \"Icon hair\"" "wait 0.3" "tap-object Icon 6"
  "tap-object \"Icon hair\" 1" "wait 0.3" "tap-object Preset7" "tap-object \"Icon head\" 1" "wait 0.3"
  "tap-object Preset1" "tap-object \"Icon hair\"" "wait 0.5")

shot portrait 540x960 English "${edit[@]}"
shot landscape 540x960 English "${edit[@]}" "resize 960 540" "wait 0.5"
shot palette 540x960 English "${edit[@]}" "tap-object \"Icon hair\" 1" "wait 0.5"
shot export 540x960 English "${edit[@]}" "tap-object exportButton" "wait 2.2"
shot arabic 540x960 Arabic "${edit[@]}" "tap-object menuButton" "wait 0.5"
shot japanese 540x960 Japanese "${edit[@]}" "tap-object exportButton" "await DialogButton" "wait 0.3"

# Ads, as a phone in Germany: the consent question at the first start, the test banner of
# the simulated ad network after a refusal, a house banner where the network has none, and
# an interstitial on Random.
opts=(--platform android --region DE --ping-address 127.0.0.1)
shot consent 540x960 English "wait 0.5"
shot ad-banner 540x960 English "wait 0.3" "tap-object gdprno" "${edit[@]}" "wait 4"
shot interstitial 540x960 English "tap-object gdprno" "wait 1" "tap-object randomButton" "await adInterstitial"
# A house banner configuration stored by an earlier start, with its picture.
house_banner() {
  printf '%s' '{"version":1,"banners":[{"id":1,"androidBundle":"com.maker.pets","androidUrl":"https://example.org/pets"}]}' \
    >"$1/bannersConfig.json"
  cp scripts/data/house-banner.png "$1/banner1.banner"
}
setup=house_banner
opts+=(--ad-fill banner=no)
shot house-banner 540x960 English "wait 0.3" "tap-object gdprno" "${edit[@]}" "wait 0.5"
setup=
opts=()
