#!/usr/bin/env bash
# Builds QL785 and runs it in a window from a scratch directory (run/), against the simulated
# QL530 over a pseudo-terminal on the serial link; with --demo, in demonstration mode instead.
# Any other arguments are passed on to ql785.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=sim
if [ "${1:-}" = "--demo" ]; then
  mode=demo
  shift
fi

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target ql785 ql530-sim

run="$root/run"
mkdir -p "$run"
cd "$run"

# The configuration file: three fixed-format lines, each ended by CR LF.
write_config() {
  local kind=$1
  printf '%5d%5d%5d%5d%s\r\n' "$kind" 0 0 0 C >QL785.CFG
  printf '%5d%5d%5d%5d\r\n' 49152 696 0 0 >>QL785.CFG
  printf '%5d%5d%5d%5d%5d%5d%5d%5d%5d\r\n' 0 15 10 11 14 12 8 4 15 >>QL785.CFG
}

if [ "$mode" = demo ]; then
  write_config 4
  exec "$root/build/ql785" "$@"
fi

write_config 1
coproc SIM { exec "$root/build/ql530-sim"; }
trap 'kill "$SIM_PID" 2>/dev/null || true' EXIT
read -r -u "${SIM[0]}" device
echo "Simulated QL530 on $device"
"$root/build/ql785" --serial-port "$device" "$@"
