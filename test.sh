#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs the whole
# suite through CTest; fails when a test fails or a C++ file is not formatted.
# Usage: ./test.sh            release build with warnings as errors
#        ./test.sh sanitize   the same suite under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")"
preset=${1:-ci}
scripts/deps.sh --test
# Reported first, but the suite still runs, so one run tells everything.
format=0
scripts/check-format.sh || format=1
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
ctest --preset "$preset" --parallel "$(nproc)"
exit $format
