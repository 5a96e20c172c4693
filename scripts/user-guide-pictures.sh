#!/usr/bin/env bash
# Makes the pictures of docs/user-guide.md: each is the screen at the end of a headless run of
# ql785 or ql5con on a key script below, in a scratch directory, against the simulated counter that the
# GPIB card's link kind runs in-process (with a fixed seed, so the pictures come out the same
# every time). Then checks that the guide shows every picture made and makes every picture it
# shows. Exits with status 1 when a run did not end as its script should, or the check fails.
#
#   scripts/user-guide-pictures.sh [--bin DIR] [OUT_DIR]
#
# DIR holds ql785 and ql5con (default build/, built first when they are missing); OUT_DIR gets
# the pictures (default docs/pictures/). The test command runs it into a scratch directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build"
if [ "${1:-}" = "--bin" ]; then
    bin="$(mkdir -p "$2" && cd "$2" && pwd)"
    shift 2
fi
out="${1:-$root/docs/pictures}"
guide="$root/docs/user-guide.md"

if [ ! -x "$bin/ql785" ] || [ ! -x "$bin/ql5con" ]; then
    cmake -S "$root" -B "$bin" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$bin" -j "$(nproc)" --target ql785 ql5con >/dev/null
fi
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The configuration file of a link kind: three fixed-format lines ended by CR LF; the counter at
# GPIB address 8 (talk 72, listen 40), the data on drive C, the colours of a colour display.
write_config() { # directory link-kind
    {
        printf '%5d%5d%5d%5d%s\r\n' "$2" 0 72 40 C
        printf '%5d%5d%5d%5d\r\n' 49152 696 0 0
        printf '%5d%5d%5d%5d%5d%5d%5d%5d%5d\r\n' 0 15 10 11 14 12 8 4 15
    } >"$1/QL785.CFG"
}

# Runs the key script on the standard input with PROGRAM in the scratch directory DIR (made on
# first use, with a configuration for the simulated GPIB card); the run must end because the
# script ran out, and with the picture PICTURE written when one is named. The picture is taken
# in the scratch directory and put in place only when the run went right. Every run starts as
# a fresh program would: a recovery copy left by an earlier run's scan is not offered.
run_keys() { # what picture program dir [options...]
    local what=$1 picture=$2 program=$3 dir="$work/$4"
    shift 4
    mkdir -p "$dir"
    if [ "$program" = ql785 ] && [ ! -e "$dir/QL785.CFG" ]; then
        write_config "$dir" 3
    fi
    rm -f "$dir/QL785.REC" "$dir/picture.png"
    cat >"$dir/keys.txt"
    if [ -n "$picture" ]; then
        echo "screenshot picture.png" >>"$dir/keys.txt"
    fi
    local status=0
    (cd "$dir" && "$bin/$program" --headless --keys keys.txt "$@" >"$dir/output.txt" 2>&1) ||
        status=$?
    if [ "$status" -ne 7 ] || { [ -n "$picture" ] && [ ! -s "$dir/picture.png" ]; }; then
        echo "user-guide-pictures: $what: $program ended with status $status instead of 7:" >&2
        cat "$dir/output.txt" >&2
        exit 1
    fi
    if [ -n "$picture" ]; then
        mv "$dir/picture.png" "$picture"
    fi
}

made=()
# One picture, the screen after the last key of the script.
shot() { # name program dir [options...]
    local name=$1
    shift
    run_keys "$name" "$out/$name.png" "$@"
    made+=("$name.png")
}

# A run that only prepares the files of later pictures.
prepare() { # what program dir [options...]
    local what=$1
    shift
    run_keys "$what" "" "$@"
}

seed=(--seed 785)

# Port 1 scanned from 0 in steps of 0.01 over the counter's 100 points (Lvls screen, row Port 1:
# Scanning, level 0, Inc .01): the simulated counter's resonance. Then one scan, and the left
# axis autoscaled (Scale, Left Channel, AutoScale).
resonance_setup='F2
F1
F2
Down
wait 7
Down
wait 7
Down
wait 7
Down
Enter
Down
Enter
"0"
Enter
".01"
Enter
Esc
Esc
Esc
'
resonance_scan="$resonance_setup"'F1
Enter
wait 400
F3
F1
F3
Esc
Esc
'

# --- the main menu and a scan ---
shot main-menu ql785 empty "${seed[@]}" <<'EOF'
wait 1
EOF
shot number-of-scans ql785 empty "${seed[@]}" <<'EOF'
F1
wait 1
EOF
shot scan-running ql785 running "${seed[@]}" <<EOF
${resonance_setup}F1
Enter
wait 150
EOF
shot scan-done ql785 scan "${seed[@]}" <<EOF
$resonance_scan
wait 1
EOF
shot second-page ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F8
wait 1
EOF
shot must-reset ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F1
wait 1
EOF
shot confirm-reset ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F6
wait 1
EOF
shot confirm-quit ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F7
wait 1
EOF

# --- set-up ---
shot setup-menu ql785 setup "${seed[@]}" <<'EOF'
F2
wait 1
EOF
shot setup-mode ql785 setup "${seed[@]}" <<'EOF'
F2
F1
F1
wait 1
EOF
shot setup-lvls-list ql785 setup "${seed[@]}" <<'EOF'
F2
F1
F2
Down
wait 7
Down
wait 7
Down
wait 7
Down
Enter
wait 1
EOF
shot setup-gates ql785 setup "${seed[@]}" <<'EOF'
F2
F1
F3
wait 1
EOF
shot display-setup ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F2
F2
F3
wait 1
EOF
shot summary ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F2
F6
wait 1
EOF

# --- scale and cursor ---
shot scale-menu ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F3
F1
wait 1
EOF
shot zoom ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F3
F3
F2
Right
Right
Right
wait 1
EOF
shot cursor ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F5
Right
Right
Right
Right
wait 1
EOF

# --- files ---
shot disk-menu ql785 files "${seed[@]}" <<EOF
$resonance_scan
F4
wait 1
EOF
shot disk-save ql785 files "${seed[@]}" <<EOF
$resonance_scan
F4
F1
"run1"
Enter
"Port 1 resonance, first try"
wait 1
EOF
prepare "two data files" ql785 files "${seed[@]}" <<EOF
$resonance_scan
F4
F1
"run1"
Enter
"Port 1 resonance, first try"
Enter
F1
"run2"
Enter
"Port 1 resonance, second try"
Enter
Esc
wait 1
EOF
# The list shows the files' dates: a fixed one, so that the picture stays the same.
touch -d '2026-03-02 10:30' "$work/files/"*.530
shot disk-dir ql785 files "${seed[@]}" <<EOF
$resonance_scan
F4
F3
wait 1
EOF
shot file-error ql785 files "${seed[@]}" <<'EOF'
F4
F2
"run9"
Enter
wait 1
EOF

# --- the second menu page ---
shot smooth ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F8
F1
F1
wait 1
EOF
# The cursor starts in the middle; three quick steps are 1 + 6 + 11 points.
shot statistics ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F8
F2
F1
Left
Left
Left
Enter
Right
Right
Right
Enter
wait 1
EOF
shot fit-models ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F8
F3
F1
wait 1
EOF
shot fit ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F8
F3
F1
Down
Enter
Home
Enter
PgUp
Enter
wait 40
EOF
shot calc ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F8
F4
F1
wait 1
EOF
shot label ql785 scan "${seed[@]}" <<EOF
$resonance_scan
F8
F6
Space
"Port 1 resonance"
wait 1
EOF

# --- the record of an acquisition ---
# Five passes of the resonance; their record, read with the Python package, drawn with
# matplotlib. The record's name carries the time of the run, so the picture does not show it.
prepare "the record of five passes" ql785 record "${seed[@]}" <<EOF
$resonance_setup
F1
"5"
Enter
wait 2000
EOF
PYTHONPATH="$root/python" /usr/bin/python3 "$root/scripts/record-picture.py" \
    "$(ls "$work/record"/QL785-*.h5 | head -1)" "$out/record.png"
made+=("record.png")

# --- the configuration program ---
shot ql5con-link ql5con ql5con <<'EOF'
Enter
Enter
wait 1
EOF
shot ql5con-drive ql5con ql5con <<'EOF'
Enter
Enter
F1
Enter
wait 1
EOF

# Every picture made is in the guide, and every picture the guide shows was made.
failed=0
for picture in "${made[@]}"; do
    if ! grep -q "(pictures/$picture)" "$guide"; then
        echo "user-guide-pictures: docs/user-guide.md does not show $picture" >&2
        failed=1
    fi
done
for picture in $(grep -o '(pictures/[^)]*\.png)' "$guide" | sed 's/^(pictures\///; s/)$//' | sort -u); do
    if [[ " ${made[*]} " != *" $picture "* ]]; then
        echo "user-guide-pictures: docs/user-guide.md shows $picture, which no key script makes" >&2
        failed=1
    fi
done
exit "$failed"
