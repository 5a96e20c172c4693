#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs each for SECONDS (default 60), starting from
# its seed corpus in fuzz/corpus. The corpus in the tree is only read: what a run finds goes to
# build-fuzz/corpus/NAME, a crashing input to build-fuzz/crashes/NAME/. Prints the executions of
# each target; the exit status is 1 when a target crashed. Not part of the test command.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]   (a whole number of seconds for each target)" >&2
  exit 64
fi
cd "$(dirname "$0")/.."

# Debian's clang 14 and its runtime libraries (libFuzzer and the sanitizers).
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQL785_FUZZ=ON \
    -DQL785_TESTS=OFF -DQL785_BENCH=OFF -DQL785_WINDOW=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

# A data file of 2000 points is 40194 bytes, a settings file 4200; the other readers take lines
# and short texts.
max_len_of() {
  case "$1" in
    data_file) echo 40960 ;;
    settings_file) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

# The command server's inputs are lines whose meaning does not grow with their length: the
# length is left to the mutations from the start instead of being let out bit by bit.
extra_of() {
  case "$1" in
    remote_commands) echo -len_control=0 ;;
  esac
}

failed=0
summary=()
# Absolute paths: a target may change its current directory while an input runs.
for corpus in "$PWD"/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  work="$PWD/$build/corpus/$name"
  crashes="$PWD/$build/crashes/$name"
  mkdir -p "$work" "$crashes"
  log="$build/fuzz-$name.log"
  echo "== fuzz_$name for $seconds s"
  status=0
  # An input that takes more than 10 s is a hang, reported as a failure like a crash.
  # shellcheck disable=SC2046 # the extra options are words
  "$build/fuzz_$name" -max_total_time="$seconds" -max_len="$(max_len_of "$name")" -timeout=10 \
      $(extra_of "$name") \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "$corpus" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ]; then
    failed=1
    summary+=("fuzz_$name: FAILED (status $status) after ${runs:-?} executions; see $log and $crashes")
  else
    summary+=("fuzz_$name: ${runs:-?} executions, clean")
  fi
done

echo
printf '%s\n' "${summary[@]}"
exit "$failed"
