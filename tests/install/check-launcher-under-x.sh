#!/usr/bin/env bash
# The menu entry's launcher with the real ql785 and ql5con of a build, on an X server of the
# test's own (Xvfb), with no terminal: the message windows are found and answered with xdotool.
#  - No counter: ql785 shows why it ended in a window, and so does the search for the counter;
#    the launcher ends with status 6.
#  - The simulator on a pseudo-terminal: ql785 does not reach it on serial port 1, the search
#    finds it, the user takes it, ql785 starts again and scans through it; the device is kept in
#    the user's serial-port devices, and the next start scans through it at once.
# Ends with 77 (skipped) where Xvfb, xdotool or the X core fonts are missing, or the build has no
# window.
#
#   tests/install/check-launcher-under-x.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-launcher-under-x: no $tool; skipped"
        exit 77
    fi
done
# SDL's message windows on X are drawn with the server's core fonts.
if [ ! -d /usr/share/fonts/X11/misc ]; then
    echo "check-launcher-under-x: no X core fonts (xfonts-base); skipped"
    exit 77
fi
if ! "$build/ql785" --help | grep -q -- "--display"; then
    echo "check-launcher-under-x: ql785 has no window; skipped"
    exit 77
fi

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
failed=0
fail() {
    echo "check-launcher-under-x: $*" >&2
    failed=1
}

# Polls COMMAND until it succeeds, for at most 30 s.
await() {
    local deadline=$((SECONDS + 30))
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.05
    done
}

# The X server, on a display it picks itself.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
await test -s "$scratch/display" || { echo "check-launcher-under-x: Xvfb did not start" >&2; exit 1; }
display=":$(head -n 1 "$scratch/display")"

# The installation: the launcher in share/ql785, the build's programs in bin.
mkdir -p "$scratch/usr/bin" "$scratch/usr/share/ql785"
cp "$source/desktop/ql785-desktop" "$scratch/usr/share/ql785/"
ln -s "$build/ql785" "$scratch/usr/bin/ql785"
ln -s "$build/ql5con" "$scratch/usr/bin/ql5con"

# The simulator on its pseudo-terminal, and a QL785.CFG for serial port 1 as ql5con writes it.
"$build/ql530-sim" --seed 785 >"$scratch/sim.out" 2>"$scratch/sim.err" &
pids+=($!)
await test -s "$scratch/sim.out"
pty=$(head -n 1 "$scratch/sim.out")
mkdir -p "$scratch/cfg"
(cd "$scratch/cfg" && echo y | "$build/ql5con" --probe "$pty" >/dev/null)
# A scan of a few points, then a confirmed quit (status 0), which leaves no recovery copy.
printf 'F1\n"1"\nEnter\nwait 200\nF7\nF1\n' >"$scratch/scan.keys"

# A home of its own with the data directory and QL785.CFG, serial port 1 on an adapter that is
# not plugged in.
make_home() { # name
    local home="$scratch/$1"
    mkdir -p "$home/QL785" "$home/.config/ql785"
    cp "$scratch/cfg/QL785.CFG" "$home/QL785/"
    echo "port1 = $scratch/unplugged-adapter" >"$home/.config/ql785/serial-ports"
    echo "$home"
}

# Starts the launcher in the background as a menu would (no terminal: its output goes to a
# file); its pid in $launcher.
start() { # home out [environment...] -- [arguments...]
    local home=$1 out=$2
    shift 2
    local environment=()
    while [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    # A sanitizer build's checks keep their options, with the system libraries' own leaks
    # left out as in the other tests under X.
    local variable
    for variable in ASAN_OPTIONS UBSAN_OPTIONS; do
        if [ -n "${!variable:-}" ]; then
            environment+=("$variable=${!variable}")
        fi
    done
    environment+=("LSAN_OPTIONS=suppressions=$source/tests/xvfb/system_leaks.supp")
    env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" SDL_VIDEODRIVER=x11 \
        SDL_AUDIODRIVER=dummy "${environment[@]}" "$scratch/usr/share/ql785/ql785-desktop" "$@" \
        >"$out" 2>&1 </dev/null &
    launcher=$!
}

# The window titled TITLE, once there is one (a search fails while another window is destroyed
# beneath it, so it is tried again); nothing after 30 s.
window_titled() { # title
    local deadline=$((SECONDS + 30)) id
    while [ "$SECONDS" -lt "$deadline" ]; do
        id=$(DISPLAY="$display" xdotool search --name "^$1\$" 2>/dev/null | head -n 1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# Waits for the window titled TITLE, then presses Enter in it (its first button).
answer() { # title what
    local id
    if ! id=$(window_titled "$1"); then
        fail "$2: no window \"$1\""
        return 1
    fi
    DISPLAY="$display" xdotool windowfocus --sync "$id" key Return ||
        fail "$2: the window \"$1\" could not be answered"
}

# The launcher's status, once it has ended, in $status.
ended() {
    status=0
    wait "$launcher" || status=$?
}

# No counter: both windows, status 6.
home=$(make_home no-counter)
start "$home" "$scratch/no-counter.out" QL785_PROBE_DEVICES="$scratch/no-such-device" --
answer "QL785 has ended" "no counter" || true
answer "QL785: finding the counter" "no counter, the search" || true
ended
[ "$status" = 6 ] || fail "no counter: status $status, wanted 6"
grep -q "unplugged-adapter" "$scratch/no-counter.out" ||
    fail "no counter: the end does not name the device:"$'\n'"$(cat "$scratch/no-counter.out")"
grep -q "^port1 = $scratch/unplugged-adapter\$" "$home/.config/ql785/serial-ports" ||
    fail "no counter: the serial-port devices changed"

# The simulator found, taken, scanned through.
home=$(make_home simulator)
run_args=(--headless --keys "$scratch/scan.keys" --events "$home/events.log")
start "$home" "$scratch/found.out" QL785_PROBE_DEVICES="$pty" -- "${run_args[@]}"
answer "QL785: finding the counter" "the simulator" || true
ended
[ "$status" = 0 ] || fail "the simulator: status $status, wanted 0 (the quit)"$'\n'"$(cat "$scratch/found.out")"
grep -q "^port1 = $pty\$" "$home/.config/ql785/serial-ports" ||
    fail "the simulator: not kept:"$'\n'"$(cat "$home/.config/ql785/serial-ports")"
grep -q 'title "QL785 - scan 1 of 1, point' "$home/events.log" ||
    fail "the simulator: no scan through it after it was taken"

# The next start reaches it at once: no search, no window.
rm "$home/events.log"
start "$home" "$scratch/next.out" -- "${run_args[@]}"
ended
[ "$status" = 0 ] || fail "the next start: status $status, wanted 0"$'\n'"$(cat "$scratch/next.out")"
grep -q 'title "QL785 - scan 1 of 1, point' "$home/events.log" ||
    fail "the next start: no scan through the kept device"
if grep -q "QL530 answers" "$scratch/next.out"; then
    fail "the next start searched again"
fi

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "check-launcher-under-x: the launcher shows its ends, finds the counter and keeps it"
