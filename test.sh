#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole suite through CTest.
# Usage: ./test.sh            release build with warnings as errors
#        ./test.sh sanitize   the same suite under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")"
preset=${1:-ci}
scripts/deps.sh --test
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
ctest --preset "$preset" --parallel "$(nproc)"
