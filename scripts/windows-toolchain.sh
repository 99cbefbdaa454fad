#!/usr/bin/env bash
# Builds, once, what the Windows build needs that Debian does not package: Qt 6.4 (qtbase), zlib,
# libsodium, libarchive and libcurl (schannel) for x86_64-w64-mingw32, each from Debian's own source
# package, into a cache folder; installs the Debian packages the Windows build and its tests use
# (mingw-w64, wine, the host Qt tools) when they are missing. A second run with the cache complete
# returns at once; an interrupted run picks up at the first library not finished.
# The cache is KFM_WINDOWS_CACHE (default ~/.cache/kelvor-windows); the first run takes about half an
# hour of two cores for Qt and a few minutes for the rest.
# Usage: scripts/windows-toolchain.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${KFM_WINDOWS_CACHE:-$HOME/.cache/kelvor-windows}
prefix=$cache/mingw64
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
packages=(g++-mingw-w64-x86-64-posix wine64 wine cmake ninja-build qt6-base-dev-tools qt6-base-dev xvfb dpkg-dev
          autoconf automake libtool librsvg2-bin dosfstools zip fonts-dejavu-core openbox nsis osslsigncode)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ -f "$prefix/.complete" ]; then
  echo "Windows toolchain: $prefix"
  exit 0
fi
# Source packages need a deb-src entry beside the system's deb one.
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  $sudo apt-get update -qq
fi
# libcurl comes from a newer release: bookworm's 7.88 cannot verify, over schannel, a server that is
# addressed by its IP address (8.11 can).
newer_sources=/etc/apt/sources.list.d/kelvor-newer-src.sources
if [ ! -f "$newer_sources" ]; then
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm-backports trixie' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | $sudo tee "$newer_sources" >/dev/null
  $sudo apt-get update -qq
fi

mkdir -p "$cache/src" "$prefix"
toolchain=$root/cmake/mingw-w64-x86_64.cmake
host=x86_64-w64-mingw32

# Unpacks Debian's source package $1 (patches applied) into $cache/src/$1, once: bookworm's, or with
# $2, the newest source of at least that upstream version that the archive still serves (an index
# may name a version whose files are gone). The security archive does not always carry the sources of
# its fixes; then the release's newest source is taken.
fetch_source() {
  [ -d "$cache/src/$1" ] && return 0
  rm -rf "$cache/src/download" && mkdir "$cache/src/download"
  if [ -n "${2:-}" ]; then
    local version fetched=""
    for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -u | sort -r -V); do
      dpkg --compare-versions "$version" ge "$2" || continue
      if (cd "$cache/src/download" && apt-get source -qq "$1=$version"); then
        fetched=$version
        break
      fi
      rm -rf "$cache/src/download" && mkdir "$cache/src/download"
    done
    [ -n "$fetched" ] || { echo "No source of $1 $2 or later could be fetched" >&2; return 1; }
  else
    (cd "$cache/src/download" && { apt-get source -qq "$1/bookworm-security" || apt-get source -qq "$1/bookworm"; })
  fi
  mv "$cache/src/download/$(cd "$cache/src/download" && ls -d */ | head -n1)" "$cache/src/$1"
  rm -rf "$cache/src/download"
}

# Configures, builds and installs a CMake project from $cache/src/$1 with the toolchain file; the
# remaining arguments are its options.
cmake_library() {
  local name=$1
  shift
  [ -f "$prefix/.$name-complete" ] && return 0
  fetch_source "$name"
  local build=$cache/build-$name
  rm -rf "$build"
  cmake -S "$cache/src/$name" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DKFM_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF "$@"
  ninja -C "$build" -j"$(nproc)"
  cmake --install "$build"
  rm -rf "$build"
  touch "$prefix/.$name-complete"
}

if [ ! -f "$prefix/.qt-complete" ]; then
  if [ ! -d "$cache/src/qt6-base" ]; then
    fetch_source qt6-base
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
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
  ninja -C "$build" -j"$(nproc)"
  cmake --install "$build"
  rm -rf "$build"
  touch "$prefix/.qt-complete"
fi

fetch_source zlib
# Debian's zlib source leaves out the Windows version resource its build still names.
mkdir -p "$cache/src/zlib/win32"
[ -f "$cache/src/zlib/win32/zlib1.rc" ] || printf '%s\n' '1 VERSIONINFO' 'FILEVERSION 1,2,13,0' \
  'BEGIN' 'END' >"$cache/src/zlib/win32/zlib1.rc"
cmake_library zlib
# libarchive reads and writes the update packages (.zip with deflate, .tar.gz): zlib only. Its check
# for zlib's WINAPI calling convention runs a test program, which a cross build cannot: this zlib is
# built without it.
cmake_library libarchive -DZLIB_WINAPI=OFF -DZLIB_WINAPI_WITH_LIB="$prefix/lib/libzlib.dll.a" -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF \
  -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_LZ4=OFF \
  -DENABLE_LZO=OFF -DENABLE_BZip2=OFF -DENABLE_LIBB2=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF \
  -DENABLE_XATTR=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF
# libcurl speaks SMTP, FTP and HTTPS; TLS through Windows' own schannel, as Qt does.
fetch_source curl 8.11
cmake_library curl -DCURL_USE_SCHANNEL=ON -DCURL_USE_LIBPSL=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_GSSAPI=OFF -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF \
  -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_DISABLE_LDAP=ON \
  -DCURL_DISABLE_LDAPS=ON -DBUILD_CURL_EXE=OFF -DENABLE_MANUAL=OFF

# libsodium builds with its own autotools; Debian's source is a git snapshot without the configure
# script.
if [ ! -f "$prefix/.libsodium-complete" ]; then
  fetch_source libsodium
  [ -x "$cache/src/libsodium/configure" ] || (cd "$cache/src/libsodium" && autoreconf -fi >/dev/null)
  build=$cache/build-libsodium
  rm -rf "$build" && mkdir -p "$build"
  (cd "$build" && "$cache/src/libsodium/configure" --host=$host --prefix="$prefix" \
    CC=/usr/bin/$host-gcc-posix --enable-shared --disable-static --quiet)
  make -C "$build" -j"$(nproc)" -s
  make -C "$build" install -s
  rm -rf "$build"
  touch "$prefix/.libsodium-complete"
fi

touch "$prefix/.complete"
echo "Windows toolchain: $prefix"
