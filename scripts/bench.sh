#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, printing each figure beside its target, then
# measures an idle program: the CPU time and the peak memory of `ql785 --headless --real-time`
# in demonstration mode over about 60 seconds. Exits with status 1 when a target was missed.
# Arguments are passed on to ql785_bench (for example --benchmark_filter=Redraw).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"

# The smoothing and fit benchmarks time scipy beside the program in the same run (Debian's
# python3-scipy, under Debian's own python3, not another one earlier in PATH), and the fit
# benchmark GSL's nonlinear least squares (libgsl-dev, found when the build is configured).
missing=()
if ! /usr/bin/python3 -c "import scipy.signal, scipy.optimize" 2>/dev/null; then
    missing+=(python3-scipy)
fi
if ! dpkg-query -W -f='${Status}' libgsl-dev 2>/dev/null | grep -q "install ok installed"; then
    missing+=(libgsl-dev)
fi
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQL785_WINDOW=OFF -DQL785_TESTS=OFF \
    >/dev/null
cmake --build "$build" -j "$(nproc)" --target ql785_bench ql530-sim ql785 >/dev/null

echo "== machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
missed=0
echo "== benchmarks"
"$build/ql785_bench" "$@" || missed=1

# 1092 ticks of 54.925 ms are 60 s; the program then ends with "Key script finished" (status 7).
idle_ticks=1092
echo "== idle program: ql785 --headless --real-time, demonstration mode, wait $idle_ticks ticks"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf '%5d%5d%5d%5d%s\r\n' 4 0 0 0 C >QL785.CFG
printf '%5d%5d%5d%5d\r\n' 49152 696 0 0 >>QL785.CFG
printf '%5d%5d%5d%5d%5d%5d%5d%5d%5d\r\n' 0 15 10 11 14 12 8 4 15 >>QL785.CFG
echo "wait $idle_ticks" >keys.txt
start=$(date +%s.%N)
status=0
/usr/bin/time -v -o time.txt "$build/ql785" --headless --real-time --keys keys.txt >out.txt ||
    status=$?
end=$(date +%s.%N)
if [ "$status" -ne 7 ]; then
    echo "  the idle program ended with status $status instead of 7:"
    cat out.txt time.txt
    exit 1
fi

field() { grep -F "$1" time.txt | awk -F': ' '{print $2}'; }
user=$(field "User time (seconds)")
sys=$(field "System time (seconds)")
rss_kb=$(field "Maximum resident set size (kbytes)")
awk -v u="$user" -v s="$sys" -v a="$start" -v b="$end" -v kb="$rss_kb" 'BEGIN {
    wall = b - a
    cpu = (u + s) / wall * 100
    mb = kb * 1024 / 1e6
    printf "  wall %.1f s, user %.2f s, system %.2f s\n", wall, u, s
    printf "  %-44s %12.4g %%      target < 0.5 %%      %s\n", "idle program, CPU of one core", cpu,
        cpu < 0.5 ? "met" : "MISSED"
    printf "  %-44s %12.4g MB     target < 20 MB      %s\n", "idle headless program, peak memory", mb,
        mb < 20 ? "met" : "MISSED"
    exit (cpu < 0.5 && mb < 20) ? 0 : 1
}' || missed=1
exit $missed
