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

# shot NAME SCREEN LANGUAGE SCRIPT-LINES...: one fresh session ending in a screenshot.
shot() {
  local name=$1 screen=$2 language=$3
  shift 3
  local dir="$work/$name"
  mkdir -p "$dir/gallery"
  { printf '%s\n' "$@"; printf 'shot %s\nquit\n' "$out/$name.png"; } >"$dir/script.txt"
  "$bin" --headless --screen "$screen" --seed 11 --language "$language" --data-dir "$dir/data" \
    --gallery-dir "$dir/gallery" --script "$dir/script.txt" >"$dir/log.txt" 2>&1 ||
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

# slots NAME SCREEN LANGUAGE: the load window with three saved avatars, the
# second without its save preview (so it shows the date and time of its save,
# fixed for the picture), and the empty slots.
slots() {
  local name=$1 screen=$2 language=$3
  local dir="$work/$name"
  mkdir -p "$dir"
  printf '%s\n' "${edit[@]}" \
    "tap-object menuButton" "await saveButton" "tap-object saveButton" "await slot1" "tap-object slot1" \
    "wait 0.3" "tap-object randomButton" "wait 0.3" \
    "tap-object menuButton" "await saveButton" "tap-object saveButton" "await slot2" "tap-object slot2" \
    "wait 0.3" "tap-object randomButton" "wait 0.3" \
    "tap-object menuButton" "await saveButton" "tap-object saveButton" "await slot3" "tap-object slot3" \
    "wait 0.3" "quit" >"$dir/save.txt"
  "$bin" --headless --screen 540x960 --seed 11 --language "$language" --data-dir "$dir/data" \
    --script "$dir/save.txt" >"$dir/log.txt" 2>&1 || { echo "screenshot $name failed:"; tail -5 "$dir/log.txt"; exit 1; }
  rm "$dir/data/slot2.avatarPreview"
  touch -d '2024-12-31 15:04:05 UTC' "$dir/data/slot2.avatar"
  printf '%s\n' "wait 0.5" "tap-object menuButton" "await loadButton" "tap-object loadButton" "await slot1" \
    "wait 0.3" "shot $out/$name.png" "quit" >"$dir/load.txt"
  TZ=UTC "$bin" --headless --screen "$screen" --seed 11 --language "$language" --data-dir "$dir/data" \
    --script "$dir/load.txt" >>"$dir/log.txt" 2>&1 || { echo "screenshot $name failed:"; tail -5 "$dir/log.txt"; exit 1; }
  echo "$out/$name.png"
}

slots slots 540x960 English
slots slots-landscape 960x540 English
slots slots-arabic 540x960 Arabic
slots slots-arabic-landscape 960x540 Arabic
