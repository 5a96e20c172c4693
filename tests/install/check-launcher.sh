#!/usr/bin/env bash
# The menu entry's launcher, desktop/ql785-desktop, in an installation of stand-ins for ql785 and
# ql5con that note where and with what they ran (ql5con writes QL785.CFG, or is left), under a
# home directory of the test's own: it runs in the documents folder's QL785 or in ~/QL785, makes
# it, opens ql5con first only where there is no QL785.CFG, and goes on to ql785 only when
# ql5con wrote one. Where ql785 ends because the counter never answered on a serial port of
# QL785.CFG (status 6), ql5con --find-port looks for it, and ql785 starts again once its device
# was taken.
#
#   tests/install/check-launcher.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
    echo "check-launcher: $*" >&2
    failed=1
}

# The installation: the launcher in share/ql785, the stand-ins in bin.
mkdir -p "$scratch/usr/bin" "$scratch/usr/share/ql785"
cp "$source/desktop/ql785-desktop" "$scratch/usr/share/ql785/"
cat >"$scratch/usr/bin/ql5con" <<'STANDIN'
#!/bin/sh
echo "ql5con in $(pwd) with [$*]" >>"$RUNS"
if [ "$1" = --find-port ]; then
    [ "$FIND_ANSWER" = take ]
    exit
fi
if [ "$QL5CON_ANSWER" = write ]; then
    echo config >QL785.CFG
    exit 0
fi
exit 1
STANDIN
# ql785 ends its first, second... run with the statuses of QL785_STATUSES, then with 0.
cat >"$scratch/usr/bin/ql785" <<'STANDIN'
#!/bin/sh
echo "ql785 in $(pwd) with [$*]" >>"$RUNS"
runs=$(grep -c '^ql785 ' "$RUNS")
run=1
for status in ${QL785_STATUSES:-}; do
    [ "$run" -eq "$runs" ] && exit "$status"
    run=$((run + 1))
done
exit 0
STANDIN
chmod +x "$scratch/usr/bin/ql5con" "$scratch/usr/bin/ql785"

# Runs the launcher (through a link to it, as a menu might) for case NAME with a new home; SETUP
# is run in the home first. Compares the runs noted, with HOME written as ~, and the status.
case_number=0
extra_env=()  # more of the launcher's environment, for the cases that set it
check() { # name ql5con-answer setup expected-status expected-runs [launcher arguments...]
    local name=$1 answer=$2 setup=$3 want_status=$4 want_runs=$5
    shift 5
    case_number=$((case_number + 1))
    local home="$scratch/home$case_number"
    mkdir -p "$home"
    (cd "$home" && eval "$setup")
    ln -s "$scratch/usr/share/ql785/ql785-desktop" "$scratch/link$case_number"
    local status=0
    env -i PATH=/usr/bin:/bin HOME="$home" RUNS="$scratch/runs$case_number" \
        QL5CON_ANSWER="$answer" "${extra_env[@]}" "$scratch/link$case_number" "$@" \
        2>"$scratch/err$case_number" || status=$?
    local runs=""
    if [ -f "$scratch/runs$case_number" ]; then
        runs=$(sed "s|$home|~|g" "$scratch/runs$case_number")
    fi
    if [ "$status" != "$want_status" ] || [ "$runs" != "$want_runs" ]; then
        fail "$name: status $status (wanted $want_status), runs:"$'\n'"$runs"$'\n'"wanted:"$'\n'"$want_runs"$'\n'"$(cat "$scratch/err$case_number")"
    fi
}

documents='mkdir -p .config Dokumente && echo "XDG_DOCUMENTS_DIR=\"\$HOME/Dokumente\"" >.config/user-dirs.dirs'
check "first start, documents folder" write "$documents" 0 \
    "ql5con in ~/Dokumente/QL785 with []
ql785 in ~/Dokumente/QL785 with [--display 640x480]" --display 640x480
check "first start, no XDG settings" write ":" 0 \
    "ql5con in ~/QL785 with []
ql785 in ~/QL785 with []"
check "documents folder that is the home directory" write \
    'mkdir .config && echo "XDG_DOCUMENTS_DIR=\"\$HOME/\"" >.config/user-dirs.dirs' 0 \
    "ql5con in ~/QL785 with []
ql785 in ~/QL785 with []"
check "documents folder that does not exist" write \
    'mkdir .config && echo "XDG_DOCUMENTS_DIR=\"\$HOME/Gone\"" >.config/user-dirs.dirs' 0 \
    "ql5con in ~/QL785 with []
ql785 in ~/QL785 with []"
check "ql5con left without writing" leave "$documents" 1 \
    "ql5con in ~/Dokumente/QL785 with []"
check "configuration already there" leave \
    "$documents && mkdir Dokumente/QL785 && echo mine >Dokumente/QL785/QL785.CFG" 0 \
    "ql785 in ~/Dokumente/QL785 with []"
check "configuration that is a link leading nowhere" leave \
    "mkdir QL785 && ln -s nowhere QL785/QL785.CFG" 0 \
    "ql785 in ~/QL785 with []"
check "data directory that cannot be made" write "echo file >QL785" 1 ""
grep -q "cannot make the data directory $scratch/home8/QL785" "$scratch/err8" ||
    fail "no line names the data directory that cannot be made"

# The counter never answered on a serial port of QL785.CFG: found (and taken) or not.
serial1='mkdir QL785 && printf "    1   20    1    1C\r\n" >QL785/QL785.CFG'
serial2='mkdir QL785 && printf "    6   20    1    1C\r\n" >QL785/QL785.CFG'
gpib='mkdir QL785 && printf "    2   20    1    1C\r\n" >QL785/QL785.CFG'
extra_env=(QL785_STATUSES="6 0" FIND_ANSWER=take)
check "port 1 silent, the counter found and taken" leave "$serial1" 0 \
    "ql785 in ~/QL785 with []
ql5con in ~/QL785 with [--find-port 1]
ql785 in ~/QL785 with []"
extra_env=(QL785_STATUSES="6 4" FIND_ANSWER=take QL785_PROBE_DEVICES="/dev/pts/7  tcp:lab:1234")
check "port 2 silent, the named devices probed, the next run's status kept" leave "$serial2" 4 \
    "ql785 in ~/QL785 with [--display 640x480]
ql5con in ~/QL785 with [--find-port 2 /dev/pts/7 tcp:lab:1234]
ql785 in ~/QL785 with [--display 640x480]" --display 640x480
extra_env=(QL785_STATUSES="6" FIND_ANSWER=leave)
check "port 1 silent, nothing taken" leave "$serial1" 6 \
    "ql785 in ~/QL785 with []
ql5con in ~/QL785 with [--find-port 1]"
check "a device given on the command line is not looked for" leave "$serial1" 6 \
    "ql785 in ~/QL785 with [--serial-port /dev/ttyUSB0]" --serial-port /dev/ttyUSB0
check "a GPIB link is not looked for on serial ports" leave "$gpib" 6 \
    "ql785 in ~/QL785 with []"
extra_env=(QL785_STATUSES="3" FIND_ANSWER=take)
check "another failure is not a port to find" leave "$serial1" 3 \
    "ql785 in ~/QL785 with []"
extra_env=()

# What the user had is left as it was.
[ "$(cat "$scratch/home6/Dokumente/QL785/QL785.CFG")" = mine ] ||
    fail "an existing QL785.CFG was changed"
[ "$(cat "$scratch/home8/QL785")" = file ] || fail "a file named QL785 was changed"

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "check-launcher: $case_number cases of the menu entry's launcher as expected"
