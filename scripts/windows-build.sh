# Sourced by the Windows scripts: builds the toolchain when missing, then cross-builds the program,
# kelvor-fwm and (with BUILD_TESTING=ON in $1) the tests into $KFM_WINDOWS_BUILD (default
# build-windows), and prepares a wine prefix of the tree's own, so that the user's ~/.wine is never
# touched.
set -euo pipefail
scripts/windows-toolchain.sh
KFM_WINDOWS_CACHE=${KFM_WINDOWS_CACHE:-$HOME/.cache/kelvor-windows}
windows_prefix=$KFM_WINDOWS_CACHE/mingw64
windows_build=$(pwd)/${KFM_WINDOWS_BUILD:-build-windows}

# wine: quiet, 64-bit, no offer to install Mono or Gecko; the DLLs from the toolchain and mingw.
export WINEPREFIX=$windows_build/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPATH="Z:$windows_prefix/bin;Z:/usr/lib/gcc/x86_64-w64-mingw32/12-posix;Z:/usr/x86_64-w64-mingw32/lib"
export WINEPATH
# pkg-config answers for the Windows libraries only.
export PKG_CONFIG_LIBDIR=$windows_prefix/lib/pkgconfig

cmake -S . -B "$windows_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64-x86_64.cmake" \
  -DKFM_WINDOWS_PREFIX="$windows_prefix" -DCMAKE_PREFIX_PATH="$windows_prefix" -DCMAKE_BUILD_TYPE=Release \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/wine "$@"
cmake --build "$windows_build" -j"$(nproc)"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
