#!/usr/bin/env bash
# The peak resident memory of landing a long Word file of one-sentence paragraphs, at
# 5,000, 20,000 and 60,000 paragraphs (the block limit), each size in a process of its own,
# with what the benchmark and its screen held before the import and the load average at the
# time (the machine's other work changes the timings, not the memory much).
# Usage: bench/landing_memory.sh [build folder [paragraph counts...]]; other counts than the
# three are landed too (TALLOWMERE_BENCH_LANDING_SIZES).
set -euo pipefail

BUILD=${1:-build}
shift || true
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(5000 20000 60000)
TALLOWMERE_BENCH_LANDING_SIZES=$(IFS=,; echo "${SIZES[*]}")
export TALLOWMERE_BENCH_LANDING_SIZES
TOOL="$BUILD/bench/bench_import_landing"
[ -x "$TOOL" ] || { echo "build bench_import_landing first: cmake --build $BUILD --target bench_import_landing" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

printf '%-11s %-16s %-13s %-8s %s\n' paragraphs "before (MB)" "peak (MB)" "time" "load average"
for SIZE in "${SIZES[@]}"; do
  LOAD=$(cut -d' ' -f1-3 /proc/loadavg)
  "$TOOL" --benchmark_filter="BM_LandLongWordFile/$SIZE/" --benchmark_format=json 2>/dev/null |
    python3 -c '
import json, sys
run = json.load(sys.stdin)["benchmarks"][0]
print("%-11s %-16.0f %-13.0f %-8.1f %s" % (sys.argv[1], run["rss_before_mb"], run["peak_rss_mb"],
                                           run["real_time"] / 1000, sys.argv[2]))
' "$SIZE" "$LOAD"
done
