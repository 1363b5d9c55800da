#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers)
# in build-fuzz/ and runs each from its seeds for a while.
#   scripts/fuzz.sh [seconds per target, default 300]
#   scripts/fuzz.sh --smoke   each seed once, whole, then a few seconds per target on a copy
#                             of its seeds, for CI: a target that crashes, leaks or takes
#                             longer than InputSeconds on one input fails the run
set -euo pipefail
cd "$(dirname "$0")/.."
Smoke=0
# The longest one input may take (sanitized) before the run fails as a time-out.
InputSeconds=10
if [[ "${1:-}" == "--smoke" ]]; then
  Smoke=1
  Seconds=5
else
  Seconds="${1:-300}"
fi

Missing=()
command -v clang++ >/dev/null || Missing+=(clang)
# libFuzzer's runtime ships apart from the compiler.
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" || Missing+=(libclang-rt-14-dev)
if ((${#Missing[@]})); then
  Sudo=()
  ((EUID == 0)) || Sudo=(sudo)
  "${Sudo[@]}" apt-get update -qq
  "${Sudo[@]}" apt-get install -y -qq "${Missing[@]}"
fi

Targets=(fund_page fund_feed import_check word97_reader rtf_paragraphs html_items pdf_layout pdf_form_fields
  pdf_import docx_import docx_parts cover_text call_document import_plan fund_cache local_files json_columns
  version_snapshot donor_pdf_fill donor_docx_fill)

# Line tables are enough for a crash's stack to name file and line, and keep the sanitized
# programs (each holds its own copy of the PDF library) small on disk.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -gz -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -gz -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTALLOWMERE_BUILD_FUZZ=ON -DTALLOWMERE_BUILD_TESTS=OFF -DTALLOWMERE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --parallel "$(nproc)" --target "${Targets[@]/#/fuzz_}"

# Leaks inside the libraries themselves, not ours, are listed there. The system libraries
# are built without frame pointers, so only the slow unwinder gives a leak its whole stack,
# down to the library call a suppression names.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan_suppressions.txt"
export ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
Failed=()
for Target in "${Targets[@]}"; do
  Seed=()
  if ((Smoke)); then
    # A fresh corpus each time: the smoke pass starts from the committed seeds alone, with
    # one fixed random seed, so every machine runs the same mutations (a slower one fewer).
    Corpus="build-fuzz/smoke/$Target"
    rm -rf "$Corpus"
    Seed=(-seed=1)
  else
    # The corpus grows in build-fuzz/; the seeds in fuzz/seeds/ stay as committed.
    Corpus="build-fuzz/corpus/$Target"
  fi
  mkdir -p "$Corpus"
  # The Word targets mutate with the words of WordprocessingML too.
  Dictionary=()
  case "$Target" in
    docx_import | docx_parts) Dictionary=(-dict=fuzz/dictionaries/wordprocessingml.dict) ;;
  esac
  if ((Smoke)); then
    # Each seed whole, once, within the time an input may take: the seeds hold the shapes a
    # reader once spent minutes on (a tag of many attributes, a long style chain, many
    # shape groups, a page naming one stream many times), longer than the mutations' -max_len.
    echo "fuzz_$Target: its seeds, at most ${InputSeconds} s each"
    if ! "build-fuzz/fuzz/fuzz_$Target" "${Dictionary[@]}" -timeout="$InputSeconds" -rss_limit_mb=4096 \
      -artifact_prefix="build-fuzz/fuzz_$Target-" fuzz/seeds/"$Target"/*; then
      Failed+=("$Target")
      continue
    fi
  fi
  echo "fuzz_$Target: ${Seconds} s"
  if ! "build-fuzz/fuzz/fuzz_$Target" "$Corpus" "fuzz/seeds/$Target" "${Seed[@]}" "${Dictionary[@]}" \
    -max_total_time="$Seconds" -max_len=65536 -timeout="$InputSeconds" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/fuzz_$Target-"; then
    Failed+=("$Target")
  fi
done
if ((${#Failed[@]})); then
  echo "Fuzz targets that failed: ${Failed[*]}" >&2
  exit 1
fi
