#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs the whole
# suite through CTest; fails when a test fails or a C++ file is not formatted.
# Usage: ./test.sh            release build with warnings as errors
#        ./test.sh sanitize   the same suite under AddressSanitizer and UBSan
# AVATAR_JOBS=N limits the build and the suite to N jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")"
preset=${1:-ci}
scripts/deps.sh --test
# Reported first, but the suite still runs, so one run tells everything.
format=0
scripts/check-format.sh || format=1
cmake --preset "$preset" >/dev/null
jobs=${AVATAR_JOBS:-$(nproc)}
cmake --build --preset "$preset" --parallel "$jobs"
ctest --preset "$preset" --parallel "$jobs"
exit $format
