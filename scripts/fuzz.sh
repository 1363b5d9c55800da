#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers)
# in build-fuzz/ and runs each from its seeds for a while. Not part of CI.
#   scripts/fuzz.sh [seconds per target, default 300]
set -euo pipefail
cd "$(dirname "$0")/.."
Seconds="${1:-300}"

Missing=()
command -v clang++ >/dev/null || Missing+=(clang)
# libFuzzer's runtime ships apart from the compiler.
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" || Missing+=(libclang-rt-14-dev)
if ((${#Missing[@]})); then
  sudo apt-get update -qq
  sudo apt-get install -y -qq "${Missing[@]}"
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTALLOWMERE_BUILD_FUZZ=ON -DTALLOWMERE_BUILD_TESTS=OFF -DTALLOWMERE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --parallel 3 --target fuzz_fund_page fuzz_fund_feed \
  fuzz_import_check fuzz_word97_reader fuzz_rtf_paragraphs fuzz_html_items fuzz_pdf_layout \
  fuzz_pdf_form_fields fuzz_pdf_import fuzz_docx_import fuzz_docx_parts

# Leaks inside the libraries themselves, not ours, are listed there.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan_suppressions.txt"
# The corpus grows in build-fuzz/; the seeds in fuzz/seeds/ stay as committed.
for Target in fund_page fund_feed import_check word97_reader rtf_paragraphs html_items pdf_layout \
  pdf_form_fields pdf_import docx_import docx_parts; do
  Corpus="build-fuzz/corpus/$Target"
  mkdir -p "$Corpus"
  echo "fuzz_$Target: ${Seconds} s"
  "build-fuzz/fuzz/fuzz_$Target" "$Corpus" "fuzz/seeds/$Target" \
    -max_total_time="$Seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
done
