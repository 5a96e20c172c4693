#!/usr/bin/env bash
# Makes the pictures of docs/python.md: the outputs of the examples in python/examples, run as a
# user runs them, against the simulated counter (with a fixed seed), under Debian's own python3.
#
#   scripts/python-pictures.sh [--bin DIR] [OUT_DIR]
#
# DIR holds ql785 and ql530-sim (default build/, built first when they are missing); OUT_DIR gets
# the pictures (default docs/python-pictures/). Exits with status 1 when an example fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build"
if [ "${1:-}" = "--bin" ]; then
    bin="$(mkdir -p "$2" && cd "$2" && pwd)"
    shift 2
fi
out="${1:-$root/docs/python-pictures}"
if [ ! -x "$bin/ql785" ] || [ ! -x "$bin/ql530-sim" ]; then
    cmake -S "$root" -B "$bin" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$bin" -j "$(nproc)" --target ql785 ql530-sim >/dev/null
fi
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PYTHONPATH="$root/python" QL785_BUILD_DIR="$bin"

/usr/bin/python3 "$root/python/examples/gate_delay_sweep.py" --seed 785 --out "$work/sweep"
/usr/bin/python3 "$root/python/examples/old_files.py" --seed 785 --out "$work/old"
cp "$work/sweep/sweep.png" "$out/sweep.png"
cp "$work/sweep/screen.png" "$out/sweep-screen.png"
cp "$work/old/overview.png" "$out/old-files-overview.png"
