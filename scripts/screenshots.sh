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

# The same in a window on a virtual display, where the desktop's own dialogs
# (share sheet, picture prompt, gallery alert with its folder) appear; the
# program sees the variables of window_env (such as a PATH without zenity).
window_env=()
window_shot() {
  local name=$1 screen=$2 language=$3
  shift 3
  local dir="$work/$name"
  mkdir -p "$dir/Pictures/Avatar Maker"
  { printf '%s\n' "$@"; printf 'shot %s\nquit\n' "$out/$name.png"; } >"$dir/script.txt"
  env -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1280x1024x24' \
    env "${window_env[@]}" "$bin" --screen "$screen" --seed 11 --language "$language" --data-dir "$dir/data" \
    --gallery-dir "$dir/Pictures/Avatar Maker" --script "$dir/script.txt" >"$dir/log.txt" 2>&1 ||
    { echo "screenshot $name failed:"; grep -m3 "line [0-9]" "$dir/log.txt" || tail -5 "$dir/log.txt"; exit 1; }
  echo "$out/$name.png"
}

# A friendlier avatar than the first start's: a few chosen parts and colours.
edit=("wait 0.5" "tap-object Icon 4" "scroll-tap \"Icon hair\"" "wait 0.3" "tap-object Icon 6"
  "scroll-tap \"Icon hair\" 1" "wait 0.3" "tap-object Preset7" "scroll-tap \"Icon head\" 1" "wait 0.3"
  "tap-object Preset1" "scroll-tap \"Icon hair\"" "wait 0.5")

shot portrait 540x960 English "${edit[@]}"
shot landscape 540x960 English "${edit[@]}" "resize 960 540" "wait 0.5"
shot palette 540x960 English "${edit[@]}" "scroll-tap \"Icon hair\" 1" "wait 0.5"
shot export 540x960 English "${edit[@]}" "tap-object exportButton" "wait 2.2"
shot arabic 540x960 Arabic "${edit[@]}" "tap-object menuButton" "wait 0.5"
shot japanese 540x960 Japanese "${edit[@]}" "tap-object exportButton" "await DialogButton" "wait 0.3"

# Every screen shape in four languages, as a first start shows it.
for size in 2048x1536 1000x800 800x600 900x900 800x1000 1080x1920 1920x1080; do
  for language in English German Greek Arabic; do
    shot "size-$size-${language,,}" "$size" "$language" "wait 1.2"
  done
done
# The colour picker with a preset chosen, and the menu on a square screen.
shot palette-preset-greek 1080x1920 Greek "${edit[@]}" "scroll-tap \"Icon hair\" 1" "wait 0.3" \
  "tap-object Preset8" "wait 1.2"
shot menu-900x900-german 900x900 German "wait 0.5" "tap-object menuButton" "wait 1.2"
# Random's choices: the hair locked from its tab (then Random twice from the face's tab,
# the hair's tab showing its padlock), and preset colours ticked in the menu after a
# Random in natural tones.
shot random-lock 540x960 English "${edit[@]}" "tap-object lockToggle" "wait 0.3" "scroll-tap \"Icon head\"" \
  "tap-object randomButton" "wait 0.3" "tap-object randomButton" "wait 0.5"
shot random-presets 540x960 English "${edit[@]}" "tap-object menuButton" "wait 0.3" \
  "tap-object presetColorsButton" "tap-object menuButton" "wait 0.3" "tap-object randomButton" "wait 0.3" \
  "tap-object menuButton" "wait 0.8"

# The desktop's own dialogs, where xvfb-run is installed.
if command -v xvfb-run >/dev/null; then
  for language in English Arabic; do
    window_shot "dialog-share-${language,,}" 540x960 "$language" "${edit[@]}" "tap-object shareButton" \
      "await DialogButton 5" "wait 0.5"
    window_shot "dialog-gallery-${language,,}" 540x960 "$language" "${edit[@]}" "tap-object exportButton" \
      "await DialogSecondButton 10" "wait 0.5"
    # The prompt to drop a picture, as the program shows it without a file chooser
    # (zenity's own window is not in the program's picture).
    window_env=(PATH=/nonexistent)
    window_shot "dialog-picture-${language,,}" 540x960 "$language" "wait 0.5" "tap-object Icon 0" \
      "await DialogButton 5" "wait 0.5"
    window_env=()
  done
  window_shot dialog-gallery-german 540x960 German "${edit[@]}" "tap-object exportButton" \
    "await DialogSecondButton 10" "wait 0.5"
else
  echo "xvfb-run is not installed: the desktop dialogs are left out"
fi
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
# The About screen from the menu, and the rating panel after the first export.
about=("wait 0.5" "tap-object menuButton" "wait 0.3" "tap-object aboutButton" "await aboutBack 2" "wait 2")
shot about 540x960 English "${about[@]}"
# The keyboard's focus ring: on a menu entry, on a cell of the part grid, and in Arabic on a slot.
shot focus-menu 540x960 English "${edit[@]}" "tab-to menuButton" "key enter" "await menuPanel 2" "key down" \
  "key down" "wait 0.3"
shot focus-grid 540x960 English "${edit[@]}" "tab-to gridViewport" "key down" "key right" "wait 0.3"
shot focus-slots-arabic 540x960 Arabic "${edit[@]}" "tab-to menuButton" "key enter" "await menuPanel 2" \
  "tab-to saveButton" "key enter" "await saveLoadWindow 2" "tab-to saveLoadSlots" "key left" "wait 0.3"
shot about-arabic 540x960 Arabic "${about[@]}"
shot about-japanese 540x960 Japanese "${about[@]}"
# Square and wide screens set the About screen's two cards side by side; in
# Russian the maker's page button is on screen too.
shot about-square-russian 900x900 Russian "${about[@]}"
shot about-wide 2048x1536 English "${about[@]}"
shot rating 540x960 English "${edit[@]}" "tap-object exportButton" "await DialogButton" "tap-object DialogButton" \
  "await RatingPanel 2" "wait 0.3"
shot undo 540x960 English "${edit[@]}" "tap-object randomButton" "wait 0.3" "tap-object randomButton" "wait 0.3" \
  "tap-object undoButton" "wait 0.3"
shot exportsheet 540x960 English "${edit[@]}" "tap-object menuButton" "wait 0.3" "tap-object exportOptionsButton" \
  "wait 0.3" "tap-object size512" "tap-object roundToggle" "wait 0.3"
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
  mkdir -p "$1/cache" && cp scripts/data/house-banner.png "$1/cache/banner1.banner"
}
setup=house_banner
opts+=(--ad-fill banner=no)
shot house-banner 540x960 English "wait 0.3" "tap-object gdprno" "${edit[@]}" "wait 0.5"
setup=
opts=()

# Unlocking on a phone platform, where the rewarded video acts (FILL is an
# --ad-fill list such as `rewarded=no`, or `all`).
# phone_shot NAME SCREEN LANGUAGE FILL SCRIPT-LINES...
phone_shot() {
  local name=$1 screen=$2 language=$3 fill=$4
  shift 4
  local dir="$work/$name"
  mkdir -p "$dir"
  local fills=()
  [ "$fill" = all ] || fills=(--ad-fill "$fill")
  { printf '%s\n' "$@"; printf 'shot %s\nquit\n' "$out/$name.png"; } >"$dir/script.txt"
  "$bin" --headless --screen "$screen" --seed 11 --language "$language" --platform android "${fills[@]}" \
    --data-dir "$dir/data" --script "$dir/script.txt" >"$dir/log.txt" 2>&1 ||
    { echo "screenshot $name failed:"; grep -m3 "line [0-9]" "$dir/log.txt" || tail -5 "$dir/log.txt"; exit 1; }
  echo "$out/$name.png"
}

locked=("wait 1.2" "scroll-tap \"Icon head\"" "wait 0.3" "tap-object Icon 2" "await UnlockPanel 2" "wait 0.3")
phone_shot unlock-panel 540x960 English all "${locked[@]}"
phone_shot unlock-video 540x960 English all "${locked[@]}" "tap-object unlockConfirm" "await adRewarded 2" "wait 2"
phone_shot unlock-done 540x960 English all "${locked[@]}" "tap-object unlockConfirm" "await adRewarded 2" \
  "wait 5.5" "tap-object adClose" "await-gone adRewarded 2" "tap-object Icon 2" "wait 0.5"

game=("wait 1.2" "tap-object UnlockButton" "await UnlockPanel 2" "wait 0.3" "tap-object unlockConfirm"
  "await MiniGame 2")
phone_shot memory-panel 540x960 English rewarded=no "wait 1.2" "tap-object UnlockButton" "await UnlockPanel 2" \
  "wait 0.3"
phone_shot memory-game 540x960 English rewarded=no "${game[@]}" "wait 1.5"
phone_shot memory-game-landscape 960x540 English rewarded=no "${game[@]}" "wait 1.5"
phone_shot memory-game-german 480x480 German rewarded=no "${game[@]}" "wait 1.5"
# A small square phone: the avatar beside the browser, its corner controls beside it.
phone_shot phone-square 480x480 German all "wait 5"
# Without the interstitial a lost game offers, so that the panel shows.
phone_shot memory-lost 540x960 English rewarded=no,interstitial=no "${game[@]}" "wait 67" "await ToastText 2" \
  "wait 0.3"

# A won game: the deal of the same seed is read from a dump first, then
# played pair by pair.
phone_shot memory-deal 540x960 English rewarded=no "${game[@]}" "wait 1.5" "dump $work/deal.json"
rm -f "$out/memory-deal.png"
mapfile -t pairs < <(python3 - "$work/deal.json" <<'PY'
import json, sys
dump = json.load(open(sys.argv[1]))
def find(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", node.get("roots", [])):
        found = find(child, name)
        if found:
            return found
faces = {}
for k in range(16):
    face = find(find(dump, "card%d" % k), "cardFace")["image"]["sprite"]
    faces.setdefault(face, []).append(k)
for cards in faces.values():
    print(cards[0], cards[1])
PY
)
taps=()
for pair in "${pairs[@]}"; do
  read -r a b <<<"$pair"
  taps+=("tap-object card$a" "wait 0.25" "tap-object card$b" "wait 0.35")
done
# One pair found, and the first card of the next one turned up.
read -r next _ <<<"${pairs[1]}"
phone_shot memory-play 540x960 English rewarded=no "${game[@]}" "wait 6" "${taps[@]:0:4}" \
  "tap-object card$next" "wait 0.3"
phone_shot memory-won 540x960 English rewarded=no "${game[@]}" "wait 6" "${taps[@]}" "await-gone MiniGame 2" \
  "await ToastText 2" "wait 0.3"

# The save and load window on a phone (without the interstitial that opening
# the menu offers): the more-slots button ready, then counting the minute
# down after a reward (the cooldown runs on the UTC clock, which a headless
# run moves only when told).
more=("wait 1.2" "tap-object menuButton" "await loadButton" "tap-object loadButton" "await slot1" "wait 0.3")
phone_shot slots-more 540x960 English interstitial=no "${more[@]}"
phone_shot slots-more-cooldown 540x960 English interstitial=no "${more[@]}" "tap-object MoreSlots" "await adRewarded 2" \
  "wait 5.5" "tap-object adClose" "await-gone adRewarded 2" "advance-utc 18" "wait 8"

# Locked parts under their veil and badge, the toast that offers to undo
# Clear all, the question before a save over a filled slot, and Paste code in
# a phone's menu once a code is on the clipboard.
shot locked-parts 540x960 English "wait 0.5" "scroll-tap \"Icon head\"" "wait 0.5"
shot undo-toast 540x960 English "${edit[@]}" "tap-object menuButton" "wait 0.3" "tap-object clearButton" "wait 0.3"
shot overwrite-slot 540x960 English "${edit[@]}" "tap-object menuButton" "await saveButton" "tap-object saveButton" \
  "await slot1" "tap-object slot1" "wait 4" "tap-object menuButton" "await saveButton" "tap-object saveButton" \
  "await slot1" "tap-object slot1" "await overwritePanel" "wait 0.3"
phone_shot paste-code 540x960 English interstitial=no "${edit[@]}" "tap-object menuButton" "await copyCodeButton" \
  "tap-object copyCodeButton" "wait 4" "tap-object menuButton" "await pasteCodeButton" "wait 0.3"
