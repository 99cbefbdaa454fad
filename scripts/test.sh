#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, so a
# memory fault or undefined behaviour fails the run; the same tree holds the fuzz targets. Then the
# same tests in an optimised build (RelWithDebInfo, no sanitizers), the build users get, so that both
# configurations compile and pass; then each fuzz target for a short while, so that a regression of
# a parser shows. Widget tests run on Qt's offscreen platform. clang builds both trees, as it builds
# the program for users: it compiles this code in half the time gcc takes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
export QT_QPA_PLATFORM=offscreen
# New build trees use Ninja; a tree made earlier keeps its generator.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

cmake -S . -B build-test -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DKFM_SANITIZE=ON -DKFM_FUZZ=ON \
  -DBUILD_TESTING=ON
cmake --build build-test -j"$(nproc)"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-test --output-on-failure -j"$(nproc)"

cmake -S . -B build-release -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKFM_SANITIZE=OFF \
  -DBUILD_TESTING=ON
cmake --build build-release -j"$(nproc)"
ctest --test-dir build-release --output-on-failure -j"$(nproc)"

KFM_FUZZ_BUILD=build-test KFM_FUZZ_JOBS=${KFM_FUZZ_JOBS:-$(nproc)} scripts/fuzz.sh "${KFM_FUZZ_SECONDS:-15}"
