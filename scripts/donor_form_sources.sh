#!/bin/sh
# Writes form.docx and form.pdf of each donor form under tests/data/golden/donor_forms from
# its form.fodt, with LibreOffice headless and a profile of its own (the user's is never
# touched). Run it after changing a form, then rewrite the expected files:
#   scripts/donor_form_sources.sh [case ...]
set -eu
Root=$(cd "$(dirname "$0")/.." && pwd)
Forms="$Root/tests/data/golden/donor_forms"
Profile=$(mktemp -d)
trap 'rm -rf "$Profile"' EXIT
if [ "$#" -eq 0 ]; then
    set -- $(ls "$Forms")
fi
for Case in "$@"; do
    Folder="$Forms/$Case"
    [ -f "$Folder/form.fodt" ] || continue
    for Format in docx pdf; do
        soffice -env:UserInstallation="file://$Profile" --headless --convert-to "$Format" \
            --outdir "$Folder" "$Folder/form.fodt" >/dev/null 2>&1
    done
done
