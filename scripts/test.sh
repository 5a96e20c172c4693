#!/usr/bin/env bash
# Builds QL785 twice (plain, and under AddressSanitizer + UndefinedBehaviorSanitizer), with
# warnings as errors, and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQL785_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build
build build-san -DQL785_SANITIZE=ON -DQL785_BENCH=OFF

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
echo "== tests (plain build)"
ctest --test-dir build --output-on-failure -j "$jobs"
echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san --output-on-failure -j "$jobs"
