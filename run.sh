#!/usr/bin/env bash
# Installs what is missing, builds the program and its packaged data, and starts it.
# Extra arguments go to the program, e.g. ./run.sh --language Russian
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "$(nproc)" --target avatar-maker avatar_assets
headless=0
for a in "$@"; do [ "$a" = "--headless" ] && headless=1; done
if [ $headless -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No window can open here, so draw the avatar instead: the one the editor
  # would show (its automatic save), or a random one on a first start.
  out="$PWD/build/current-avatar.png"
  echo "No display found, so no window: drawing your avatar instead."
  status=0
  ./build/avatar-maker render --current -o "$out" "$@" || status=$?
  [ $status -eq 0 ] && echo "Your avatar is in $out"
  echo "To edit it, run ./run.sh where there is a display, or in a virtual one with xvfb-run ./run.sh;"
  echo "or headless with ./build/avatar-maker --headless --script FILE (script commands: README.md)."
  exit $status
fi
exec ./build/avatar-maker "$@"
