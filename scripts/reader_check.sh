#!/usr/bin/env bash
# The readers measured against pandoc, and the import's own word count (its plain second
# reading of each file against the landed page: the words the page lacks, told or untold).
#
#   scripts/reader_check.sh DIR...          every .docx, .rtf and .doc under the folders
#   scripts/reader_check.sh --generate [--seed N] [--count K] [--formats docx,doc,rtf]
#                                           a seeded set from scripts/make_test_documents.py,
#                                           written to a private temporary folder and checked
#
# Other options (--jobs N, --timeout S, --kind K, --quiet, --built-in: old Word and RTF files
# read by the program's own readers) go to the check. It reads with
# the agreed differences and the known faults of tests/tools; it ends non-zero on a fault.
# The check is the build's tests/tools/reader_check (build it with
# `/work/tools/tbuild reader_check` or `cmake --build build --target reader_check`), or
# $READER_CHECK.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check="${READER_CHECK:-$root/build/tests/tools/reader_check}"
if [ ! -x "$check" ]; then
  echo "reader_check.sh: $check is not built; build the target reader_check first" >&2
  exit 2
fi

generate=0
seed=0
count=25
formats=docx,doc,rtf
pass=()
folders=()
while [ $# -gt 0 ]; do
  case "$1" in
    --generate) generate=1 ;;
    --seed) seed="$2"; shift ;;
    --count) count="$2"; shift ;;
    --formats) formats="$2"; shift ;;
    --jobs|--timeout|--kind) pass+=("$1" "$2"); shift ;;
    --quiet|--built-in) pass+=("$1") ;;
    -*) echo "reader_check.sh: unknown option $1" >&2; exit 2 ;;
    *) folders+=("$1") ;;
  esac
  shift
done

if [ "$generate" = 1 ]; then
  work="$(mktemp -d "${TMPDIR:-/tmp}/reader_check.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  python3 "$root/scripts/make_test_documents.py" --seed "$seed" --count "$count" --out "$work" --formats "$formats"
  folders+=("$work")
fi
if [ ${#folders[@]} -eq 0 ]; then
  sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi

# A private home for the readings: LibreOffice and Qt keep nothing of the user's.
home="$(mktemp -d "${TMPDIR:-/tmp}/reader_check_home.XXXXXX")"
trap 'rm -rf "$home" ${work:+"$work"}' EXIT
HOME="$home" "$check" --agreed "$root/tests/tools/reader_check_agreed.txt" \
  --known-faults "$root/tests/tools/reader_check_known_faults.txt" ${pass[@]+"${pass[@]}"} "${folders[@]}"
