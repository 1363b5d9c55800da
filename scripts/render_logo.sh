#!/usr/bin/env bash
# Renders the program's mark, resources/qrc/mark/logo.svg, to the 78 x 79 PNG that the
# compiled resources carry as :/images/logo.png. Run after changing the SVG and commit both.
set -euo pipefail
Root="$(cd "$(dirname "$0")/.." && pwd)"
Work="$(mktemp -d)"
trap 'rm -rf "$Work"' EXIT
g++ -std=c++20 -fPIC -O1 "$Root/scripts/render_svg.cpp" -o "$Work/render_svg" $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
QT_QPA_PLATFORM=offscreen "$Work/render_svg" "$Root/resources/qrc/mark/logo.svg" "$Root/resources/qrc/images/logo.png"
echo "Wrote resources/qrc/images/logo.png"
