#!/usr/bin/env bash
# Builds the program and starts it on the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "kelvor-firmware-manager: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)" >&2
  exit 1
fi
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKFM_SANITIZE=OFF
cmake --build build -j"$(nproc)"
exec build/src/kelvor-firmware-manager
