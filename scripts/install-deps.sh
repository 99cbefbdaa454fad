#!/usr/bin/env bash
# Installs the Debian packages the build needs (clang builds the program); with "test", also the tools
# the tests use as real peers (real FAT images mounted through FUSE, SMTP and FTP servers on
# loopback, a private message bus for the UDisks2 stand-in), the font the widget tests measure text
# with, libFuzzer for the short fuzz runs, and the validators of the desktop files and packages; with
# "fuzz", libFuzzer only; with "package", what CPack needs to make the .deb (dpkg-shlibdeps). Runs
# apt-get as root, through sudo when needed.
set -euo pipefail
packages=(cmake clang-14 g++ make pkg-config qt6-base-dev libgl-dev libudev-dev libcurl4-openssl-dev qtkeychain-qt6-dev
          libsodium-dev libarchive-dev libssl-dev librsvg2-bin ninja-build)
if [ "${1:-}" = test ]; then
  packages+=(mtools dosfstools fusefat python3-aiosmtpd python3-pyftpdlib python3-openssl openssl fonts-dejavu-core
             dbus-daemon libfuzzer-14-dev desktop-file-utils shared-mime-info appstream man-db lintian dpkg-dev file)
fi
if [ "${1:-}" = package ]; then
  packages+=(dpkg-dev file)
fi
if [ "${1:-}" = fuzz ]; then
  packages+=(libfuzzer-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
