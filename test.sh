#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs the whole
# suite through CTest; fails when a test fails or a C++ file is not formatted.
# Usage: ./test.sh            release build with warnings as errors, then the fuzz targets
#                             built with clang and their kept corpora replayed
#        ./test.sh sanitize   the same suite under AddressSanitizer and UBSan
#        ./test.sh fuzz       only the fuzz targets and their corpora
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
# The fuzz targets need clang, so they are the build that catches what only
# clang refuses; building them with every run keeps such a fault from slipping in.
if [ "$preset" = ci ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --parallel "$jobs"
  ctest --preset fuzz --parallel "$jobs"
fi
exit $format
