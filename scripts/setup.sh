#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Quiet and quick when everything is already there; runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6-dev qt6-tools-dev qt6-tools-dev-tools
  libqt6opengl6-dev libgl-dev libglx-dev libegl-dev libvulkan-dev libxkbcommon-dev
  libsqlite3-dev zlib1g-dev libssl-dev libcrypt-dev libxml2-dev libcurl4-openssl-dev libzip-dev
  libmupdf-dev libharfbuzz-dev libjbig2dec0-dev libopenjp2-7-dev libmujs-dev libgumbo-dev
  libjpeg-dev libfreetype-dev libgsf-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The trust store for HTTPS; libcurl only recommends it, and recommendations are skipped below.
  ca-certificates
  sqlite3 xvfb xauth fonts-dejavu-core
  procps
  # Metric twins of "Arial" and "Times New Roman", so PDF and Word pages break alike.
  fonts-liberation2
  # Fallback glyphs the interface shows as texts: symbols such as U+23F8 (pause) and
  # U+1F517 (link), and full-width forms such as U+FF0B; without them they draw as boxes.
  fonts-symbola fonts-droid-fallback
  # Colour emoji: the icons of the section banners and the headings of the section tables.
  fonts-noto-color-emoji
  # Devanagari letters for Hindi text, which the PDF export embeds and its tests read back.
  fonts-lohit-deva
  # Image readers beyond Qt's own: the photo chooser offers WebP, and a chosen photo must decode.
  qt6-image-formats-plugins
  # soffice for the PDF export benchmark and the Word-format tests.
  libreoffice-writer-nogui
  # Reads exported Word documents back in the tests.
  pandoc
  # mutool: the reference reading of PDF lines that the layout reader is measured against.
  mupdf-tools
  # Links the large test executables several times faster than the default linker.
  lld
  # The house format, checked by the test command.
  clang-format
  # Makes the key pair of the password-reset receipts (scripts/make_receipt_key.sh).
  openssl
)

missing=()
installed=$(dpkg-query -W -f='${Package} ${Status}\n' 2>/dev/null | awk '$NF == "installed" {print $1}' | sed 's/:.*//' | sort -u)
for p in "${PACKAGES[@]}"; do
  if ! grep -qx "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
