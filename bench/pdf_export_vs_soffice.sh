#!/usr/bin/env bash
# Times the PDF export of a proposal of about 50 pages (cover, Contents, tables, pictures)
# beside LibreOffice's conversion of the same stored HTML, and the DOCX export beside
# pandoc's conversion of that HTML, in one run, and prints both ratios.
# Each tool runs once untimed (fonts, caches, a fresh soffice profile), then three timed
# runs; the median counts. Usage: bench/pdf_export_vs_soffice.sh [build folder [REPEATS]]
# REPEATS: copies of the five-page text instead of the fifty-page proposal (70 gives about
# 296 pages); the export on a worker is then timed for the GUI thread's part as well.
set -euo pipefail

BUILD=${1:-build}
TOOL="$BUILD/bench/bench_pdf_export"
[ -x "$TOOL" ] || { echo "build bench_pdf_export first: cmake --build $BUILD --target bench_pdf_export" >&2; exit 1; }
command -v soffice >/dev/null || { echo "soffice is missing: bash scripts/setup.sh" >&2; exit 1; }
command -v pandoc >/dev/null || { echo "pandoc is missing: bash scripts/setup.sh" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$WORK}
REPEATS=${2:-}
"$TOOL" html "$WORK/proposal.html" $REPEATS
PROFILE="file://$WORK/soffice-profile"

seconds() { date +%s.%N; }
# PDF_PAINTERS: how many painters share the export (1: one painter paints it all, as before
# painters shared it); unset, the export chooses by the text's length and the machine's load.
run_export() { "$TOOL" pdf "$WORK/proposal.html" "$WORK/export.pdf" ${PDF_PAINTERS:-}; }
run_docx() { "$TOOL" docx "$WORK/proposal.html" "$WORK/export.docx"; }
run_pandoc() { pandoc -f html -t docx -o "$WORK/pandoc.docx" "$WORK/proposal.html"; }
run_soffice() {
  soffice -env:UserInstallation="$PROFILE" --headless --convert-to pdf:writer_web_pdf_Export \
    --outdir "$WORK/soffice" "$WORK/proposal.html" >/dev/null 2>&1
}
median_of_three() {
  local Fn=$1 Times=() Start End
  for _ in 1 2 3; do
    Start=$(seconds); "$Fn"; End=$(seconds)
    Times+=("$(echo "$End - $Start" | bc -l)")
  done
  printf '%s\n' "${Times[@]}" | sort -g | sed -n 2p
}

run_export
run_soffice
run_docx
run_pandoc
EXPORT=$(median_of_three run_export)
SOFFICE=$(median_of_three run_soffice)
DOCX=$(median_of_three run_docx)
PANDOC=$(median_of_three run_pandoc)

echo "HTML: $(du -k "$WORK/proposal.html" | cut -f1) KiB; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "PDF export: $("$TOOL" pages "$WORK/export.pdf") pages in $(printf '%.3f' "$EXPORT") s (${PDF_PAINTERS:-$("$TOOL" painters "$WORK/proposal.html")} painters)"
echo "soffice:    $("$TOOL" pages "$WORK/soffice/proposal.pdf") pages in $(printf '%.3f' "$SOFFICE") s"
echo "ratio (export / soffice): $(printf '%.3f' "$(echo "$EXPORT / $SOFFICE" | bc -l)") (goal: at most 0.25 at about 300 pages)"
echo "DOCX export: $(du -k "$WORK/export.docx" | cut -f1) KiB in $(printf '%.3f' "$DOCX") s"
echo "pandoc:      $(du -k "$WORK/pandoc.docx" | cut -f1) KiB in $(printf '%.3f' "$PANDOC") s"
echo "ratio (DOCX export / pandoc): $(printf '%.3f' "$(echo "$DOCX / $PANDOC" | bc -l)") (goal: at most 0.5)"
if [ -n "$REPEATS" ]; then
  "$TOOL" worker "$REPEATS"
fi
