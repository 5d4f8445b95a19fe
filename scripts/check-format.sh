#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what the repository's
# .clang-format makes of it, and names the files; `scripts/check-format.sh --fix`
# formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing: scripts/deps.sh --test installs it"; exit 1; }
if [ "${1:-}" = "--fix" ]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 16 clang-format -i
  exit 0
fi
report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 16 clang-format --dry-run --Werror 2>&1 || true)
unformatted=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "These files are not formatted with the repository's .clang-format (scripts/check-format.sh --fix formats them):"
  printf '  %s\n' $unformatted
  exit 1
fi
