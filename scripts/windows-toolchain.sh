#!/usr/bin/env bash
# Builds, once, what the Windows build needs that Debian does not package: Qt 6.4 (qtbase) for
# x86_64-w64-mingw32 from Debian's own source package, into a cache folder. A second run with the
# cache complete returns at once. The cache is KFM_WINDOWS_CACHE (default ~/.cache/kelvor-windows);
# the first run takes about half an hour of two cores for Qt.
# Usage: scripts/windows-toolchain.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${KFM_WINDOWS_CACHE:-$HOME/.cache/kelvor-windows}
prefix=$cache/mingw64
if [ -f "$prefix/.qt-complete" ]; then
  echo "Windows toolchain: $prefix"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
packages=(g++-mingw-w64-x86-64-posix wine64 wine cmake ninja-build qt6-base-dev-tools qt6-base-dev xvfb dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Source packages need a deb-src entry beside the system's deb one.
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  $sudo apt-get update -qq
fi

mkdir -p "$cache/src" "$prefix"
if [ ! -d "$cache/src/qt6-base" ]; then
  rm -rf "$cache/src/download" && mkdir "$cache/src/download"
  (cd "$cache/src/download" && apt-get source -qq qt6-base)
  mv "$cache/src/download"/qt6-base-*/ "$cache/src/qt6-base"
  rm -rf "$cache/src/download"
  # Qt 6.4 links DirectWrite 3 font code that needs Direct2D, which this build leaves out.
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
    "$cache/src/qt6-base/src/plugins/platforms/windows/qwindowsintegration.cpp"
fi

build=$cache/build-qt6-base
rm -rf "$build" && mkdir -p "$build"
(cd "$build" && "$cache/src/qt6-base/configure" -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr \
  -release -shared -nomake examples -nomake tests \
  -no-opengl -no-dbus -no-pkg-config -no-icu -no-openssl -schannel \
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-freetype \
  -no-feature-sql -no-feature-xml -no-feature-printsupport \
  -no-feature-vulkan -no-feature-direct2d -no-feature-androiddeployqt -no-feature-tabletevent \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
ninja -C "$build" -j"$(nproc)"
cmake --install "$build"
rm -rf "$build"
touch "$prefix/.qt-complete"
echo "Windows toolchain: $prefix"
