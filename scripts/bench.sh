#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, printing each figure beside its target and the
# reference it is paired with. Everything that needs a screen runs on a private X server (Xvfb):
# ql785_bench (whose serial scan runs in a window, headless and on the line alone), then the
# real programs: key to pixels in the window (XTest keys, the window's pixels read back), the
# window's first picture beside a bare SDL program's, the
# processor time of a serial scan in the window beside the headless program's, and the idle
# window beside the idle headless program over the same 60 seconds (CPU and peak memory); last
# the Python package's benchmarks.
# Exits with status 1 when a target was missed.
# Arguments are passed on to ql785_bench (for example --benchmark_filter=Redraw).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"

# The smoothing and fit benchmarks time scipy beside the program in the same run (Debian's
# python3-scipy, under Debian's own python3, not another one earlier in PATH), and the fit
# benchmark GSL's nonlinear least squares (libgsl-dev, found when the build is configured).
# What the measurements under X need, from Debian's packages: the X server, and Xlib with the
# XTest extension for the key-to-pixels program; strace counts the command server's system calls.
packages=(xvfb libx11-dev libxtst-dev libgsl-dev strace)
missing=()
if ! /usr/bin/python3 -c "import scipy.signal, scipy.optimize" 2>/dev/null; then
    missing+=(python3-scipy)
fi
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQL785_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" \
    --target ql785_bench ql530-sim ql785 ql785_key_to_pixels ql785_scan_cpu ql785_first_picture \
    ql785_bare_window >/dev/null

echo "== machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "   load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

scratch="$(mktemp -d)"
started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

# The X server picks a free display number and writes it to the descriptor given.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
started+=("$xvfb_pid")
exec 3>&-
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
    echo "Xvfb did not start:"
    cat "$scratch/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -1 "$scratch/display")"

missed=0
echo "== benchmarks (serial scan in a window on $DISPLAY)"
"$build/ql785_bench" "$@" || missed=1

cd "$scratch"
printf '%5d%5d%5d%5d%s\r\n' 4 0 0 0 C >QL785.CFG
printf '%5d%5d%5d%5d\r\n' 49152 696 0 0 >>QL785.CFG
printf '%5d%5d%5d%5d%5d%5d%5d%5d%5d\r\n' 0 15 10 11 14 12 8 4 15 >>QL785.CFG

# One figure against its target, as ql785_bench prints them; fails when missed.
figure() { # name value unit bound(<=|<) limit
    awk -v name="$1" -v v="$2" -v unit="$3" -v bound="$4" -v limit="$5" 'BEGIN {
        met = bound == "<" ? v < limit : v <= limit
        printf "  %-44s %12.4g %s   target %s %g %s   %s\n", name, v, unit, bound, limit, unit,
            met ? "met" : "MISSED"
        exit met ? 0 : 1
    }'
}
note() { echo "      $*"; }

# Starts the window program in demonstration mode; its pid in window_pid.
start_window() {
    "$build/ql785" >window-out.txt 2>window-err.txt &
    window_pid=$!
    started+=("$window_pid")
}
stop_window() {
    kill -TERM "$window_pid" 2>/dev/null || true
    wait "$window_pid" 2>/dev/null || true
}

presses=200
echo "== key to pixels: F8 typed $presses times into the window through the X server"
start_window
if "$build/ql785_key_to_pixels" --presses "$presses" --gap-ms 50 >keys.txt; then
    value() { awk -v k="$1" '$1 == k {print $2}' keys.txt; }
    figure "key F8 to window pixels (worst of $presses)" "$(value worst_ms)" ms "<=" 16.7 || missed=1
    figure "key F8 to window pixels (median)" "$(value median_ms)" ms "<=" 8 || missed=1
    note "smallest $(value min_ms) ms; one read of the pixels took $(value read_ms) ms (the resolution)"
else
    echo "  key to pixels could not be measured:"
    cat keys.txt window-err.txt
    missed=1
fi
stop_window

rounds="${QL785_FIRST_PICTURE_ROUNDS:-20}"
echo "== first picture: ql785's window beside a bare SDL program's, from the start, $rounds rounds"
if "$build/ql785_first_picture" --bin "$build" --rounds "$rounds" >first.txt 2>first-err.txt; then
    first() { awk -v k="$1" '$1 == k {print $2}' first.txt; }
    figure "first picture, after the bare SDL window's (median)" "$(first difference_median_ms)" \
        ms "<=" 10 || missed=1
    note "smallest $(first difference_min_ms) ms of $(first rounds) rounds; ql785 $(first ql785_median_ms) ms" \
        "(min $(first ql785_min_ms)), the bare SDL program $(first bare_median_ms) ms (min $(first bare_min_ms))"
else
    echo "  the first picture could not be measured:"
    cat first.txt first-err.txt
    missed=1
fi

rounds="${QL785_SCAN_CPU_ROUNDS:-5}"
echo "== serial scan: processor time of ql785 in its window and of ql785 --headless, the X server's counted with each, $rounds rounds"
if "$build/ql785_scan_cpu" --bin "$build" --x-server "$xvfb_pid" --rounds "$rounds" \
    >scan-cpu.txt 2>scan-cpu-err.txt; then
    scan() { awk -v k="$1" '$1 == k {print $2}' scan-cpu.txt; }
    figure "serial scan CPU with X, window / headless (median)" "$(scan ratio_median)" ratio "<=" 1.2 ||
        missed=1
    note "smallest $(scan ratio_min) of $(scan rounds) rounds; round by round" \
        "$(awk '$1 ~ /^round_/ {printf " %s", $7}' scan-cpu.txt)"
    note "the programs alone: median $(scan program_ratio_median), smallest $(scan program_ratio_min)"
    note "median CPU over the scan: window $(scan window_cpu_median_s) s and the X server" \
        "$(scan window_x_cpu_median_s) s; headless $(scan headless_cpu_median_s) s and the X server" \
        "$(scan headless_x_cpu_median_s) s; the scan took $(scan window_elapsed_median_s) s" \
        "in the window, $(scan headless_elapsed_median_s) s headless"
else
    echo "  the scan's processor time could not be measured:"
    cat scan-cpu.txt scan-cpu-err.txt
    missed=1
fi

# Both programs idle over the same 60 s, after 5 s for their start-up (the title screen).
idle_seconds=60
settle_seconds=5
# The headless program's key script outlasts the measurement: 1365 ticks of 54.925 ms are 75 s.
echo "wait 1365" >idle-keys.txt
echo "== idle: the window and ql785 --headless --real-time side by side, demonstration mode, ${idle_seconds} s"
start_window
"$build/ql785" --headless --real-time --keys idle-keys.txt >headless-out.txt 2>&1 &
headless_pid=$!
started+=("$headless_pid")

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
sleep "$settle_seconds"
for pid in "$window_pid" "$headless_pid"; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "  a program ended during its start-up:"
        cat window-err.txt headless-out.txt
        exit 1
    fi
done
w0=$(cpu_ticks "$window_pid"); h0=$(cpu_ticks "$headless_pid")
ws0=$(wakeups "$window_pid"); hs0=$(wakeups "$headless_pid")
t0=$(date +%s.%N)
sleep "$idle_seconds"
w1=$(cpu_ticks "$window_pid"); h1=$(cpu_ticks "$headless_pid")
ws1=$(wakeups "$window_pid"); hs1=$(wakeups "$headless_pid")
t1=$(date +%s.%N)
window_kb=$(peak_kb "$window_pid"); headless_kb=$(peak_kb "$headless_pid")
window_threads=$(awk '/Threads/ {print $2}' "/proc/$window_pid/status")
stop_window
kill "$headless_pid" 2>/dev/null || true
wait "$headless_pid" 2>/dev/null || true

hz=$(getconf CLK_TCK)
share() { awk -v a="$1" -v b="$2" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN {printf "%.4f", (b - a) / hz / (t1 - t0) * 100}'; }
rate() { awk -v a="$1" -v b="$2" -v t0="$t0" -v t1="$t1" 'BEGIN {printf "%.1f", (b - a) / (t1 - t0)}'; }
mb() { awk -v kb="$1" 'BEGIN {printf "%.1f", kb * 1024 / 1e6}'; }
window_cpu=$(share "$w0" "$w1"); headless_cpu=$(share "$h0" "$h1")
figure "idle window, CPU of one core" "$window_cpu" % "<" 0.3 || missed=1
note "paired with the headless program: $headless_cpu %; wake-ups a second: window $(rate "$ws0" "$ws1"), headless $(rate "$hs0" "$hs1")"
figure "idle headless program, CPU of one core" "$headless_cpu" % "<" 0.2 || missed=1
figure "idle headless program, peak memory" "$(mb "$headless_kb")" MB "<" 20 || missed=1
echo "  $(printf '%-44s %12s MB' "idle window, peak memory" "$(mb "$window_kb")")   no target"
note "paired with the headless program's $(mb "$headless_kb") MB; $window_threads threads"

# The Python package (python/bench): reading a data file beside numpy.fromfile of its bytes, and
# a trace through the remote control beside the bare socket exchange, under Debian's own python3.
PYTHONPATH="$root/python" /usr/bin/python3 "$root/python/bench/bench_python.py" --build-dir "$build" ||
    missed=1
exit $missed
