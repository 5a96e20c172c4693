#!/usr/bin/env bash
# Builds QL785 with clang, warnings as errors, and runs the tests of that build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQL785_WERROR=ON \
    -DQL785_BENCH=OFF >/dev/null
cmake --build build-clang -j "$jobs"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --test-dir build-clang --output-on-failure -j "$jobs"
