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
  echo "No display found: run headless with ./build/avatar-maker --headless --script FILE (or under xvfb-run ./run.sh)."
  exit 1
fi
exec ./build/avatar-maker "$@"
