#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need, once.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang clang-tidy libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev libxcb1-dev
  qt6-l10n-tools qt6-tools-dev
  libsystemd-dev
  libqt6svg6 adwaita-icon-theme
  libicu-dev libsodium-dev libical-dev libsqlite3-dev libcups2-dev libfontconfig-dev libfreetype-dev libdeflate-dev libharfbuzz-dev fonts-liberation fonts-urw-base35
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji xfonts-base qpdf mupdf-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils cups cups-bsd printer-driver-cups-pdf xvfb xauth python3-aiosmtpd python3-dbusmock
  libgnutls28-dev libsecret-1-dev openssl gnome-keyring dbus-daemon
  lintian appstream desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
