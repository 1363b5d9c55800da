#!/usr/bin/env bash
# Draws the main window's pictures (scripts/draw_images.cpp) into resources/qrc/images/,
# all but logo.png (render_logo.sh). Run after changing the drawings and commit the PNGs.
set -euo pipefail
Root="$(cd "$(dirname "$0")/.." && pwd)"
Build="${1:-$Root/build}"
cmake --build "$Build" --target draw_images -j 6
QT_QPA_PLATFORM=offscreen "$Build/draw_images" "$Root/resources/qrc/images"
