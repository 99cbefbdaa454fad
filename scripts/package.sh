#!/usr/bin/env bash
# Builds the packages from a clean release build: the .deb (install with `apt install ./...deb`) and
# the .tar.gz of the program folder (unpack anywhere and run; the update client's Linux package).
# Both end up in build-package/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
rm -rf build-package
cmake -S . -B build-package -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Release -DKFM_SANITIZE=OFF \
  -DBUILD_TESTING=OFF
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack)
ls -l build-package/packages/*.deb build-package/packages/*.tar.gz
