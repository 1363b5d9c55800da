#!/bin/sh
# Writes form.docx and form.pdf of each donor form under tests/data/golden/donor_forms, and
# form.pdf (a fillable form: its controls become text fields) of each under
# tests/data/golden/donor_pdf_forms, from its form.fodt, with LibreOffice headless and a
# profile of its own (the user's is never touched). Run it after changing a form, then
# rewrite the expected files:
#   scripts/donor_form_sources.sh [case ...]
set -eu
Root=$(cd "$(dirname "$0")/.." && pwd)
Golden="$Root/tests/data/golden"
Profile=$(mktemp -d)
trap 'rm -rf "$Profile"' EXIT
if [ "$#" -eq 0 ]; then
    set -- $(ls "$Golden/donor_forms") $(ls "$Golden/donor_pdf_forms")
fi
for Case in "$@"; do
    Folder="$Golden/donor_forms/$Case"
    Formats="docx pdf"
    if [ ! -d "$Folder" ]; then
        Folder="$Golden/donor_pdf_forms/$Case"
        Formats="pdf"
    fi
    [ -f "$Folder/form.fodt" ] || continue
    for Format in $Formats; do
        soffice -env:UserInstallation="file://$Profile" --headless --convert-to "$Format" \
            --outdir "$Folder" "$Folder/form.fodt" >/dev/null 2>&1
    done
done
