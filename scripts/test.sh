#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TALLOWMERE_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
# The house format: every C++ file of ours as clang-format (.clang-format) writes it.
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  if ! git -C "$ROOT" ls-files -z '*.cpp' '*.h' | (cd "$ROOT" && xargs -0 clang-format --dry-run --Werror); then
    echo "Some files differ from the house format: run clang-format -i on them." >&2
    exit 1
  fi
fi
# CI fails on any warning in our own code; a local build only shows them.
# CI also keeps only line tables as debug information, compressed: a stack trace still names
# file and line, and the build folder stays several gigabytes smaller on a machine whose disk
# may be tight.
WERROR=OFF
CI_FLAGS=()
if [ -n "${CI:-}" ]; then
  WERROR=ON
  CI_FLAGS=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -gz -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -gz -DNDEBUG")
  df -h "$ROOT" | tail -1 | awk '{print "Disk free before the build: " $4 " of " $2}'
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWMERE_WARNINGS_AS_ERRORS=$WERROR "${CI_FLAGS[@]}" >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
if [ -n "${CI:-}" ]; then
  df -h "$ROOT" | tail -1 | awk '{print "Disk free after the tests: " $4 " of " $2}'
fi
