#!/usr/bin/env bash
# scripts/install-deps.sh with stand-ins for dpkg-query, apt-get and sudo: a package whose
# triggers are pending counts as installed, a missing one is installed, a package manager's lock
# held by another program is waited for (bounded, and said), and any other failure ends at once.
#
#   tests/install/check-install-deps.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
    echo "check-install-deps: $*" >&2
    failed=1
}

mkdir -p "$scratch/bin"
# dpkg-query -W -f='${Status}' NAME: the status $STATUSES gives NAME, else installed.
cat >"$scratch/bin/dpkg-query" <<'STANDIN'
#!/bin/sh
for name; do :; done
status=$(sed -n "s/^$name: //p" "$STATUSES")
printf '%s' "${status:-install ok installed}"
STANDIN
# apt-get notes its arguments; its first $LOCKED calls find the lock held, and with $BROKEN set
# every call fails otherwise.
cat >"$scratch/bin/apt-get" <<'STANDIN'
#!/bin/sh
echo "apt-get $*" >>"$RUNS"
calls=$(wc -l <"$RUNS")
if [ "$calls" -le "${LOCKED:-0}" ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    exit 100
fi
if [ -n "${BROKEN:-}" ]; then
    echo "E: Unable to locate package $BROKEN" >&2
    exit 100
fi
exit 0
STANDIN
cat >"$scratch/bin/sudo" <<'STANDIN'
#!/bin/sh
exec "$@"
STANDIN
chmod +x "$scratch/bin/"*

case_number=0
check() { # name statuses locked broken lock-wait want-status want-runs want-stderr-pattern
    local name=$1 statuses=$2 locked=$3 broken=$4 wait=$5 want_status=$6 want_runs=$7 want_err=$8
    case_number=$((case_number + 1))
    printf '%s' "$statuses" >"$scratch/statuses$case_number"
    : >"$scratch/runs$case_number"
    local status=0
    env -i PATH="$scratch/bin:/usr/bin:/bin" STATUSES="$scratch/statuses$case_number" \
        RUNS="$scratch/runs$case_number" LOCKED="$locked" BROKEN="$broken" \
        QL785_LOCK_WAIT="$wait" QL785_LOCK_POLL=0 \
        "$source/scripts/install-deps.sh" >"$scratch/out$case_number" 2>"$scratch/err$case_number" ||
        status=$?
    local runs
    runs=$(cat "$scratch/runs$case_number")
    if [ "$status" != "$want_status" ] || [ "$runs" != "$want_runs" ]; then
        fail "$name: status $status (wanted $want_status), runs:"$'\n'"$runs"$'\n'"wanted:"$'\n'"$want_runs"$'\n'"$(cat "$scratch/err$case_number")"
    fi
    if [ -n "$want_err" ] && ! grep -q "$want_err" "$scratch/err$case_number"; then
        fail "$name: no line says \"$want_err\":"$'\n'"$(cat "$scratch/err$case_number")"
    fi
}

install_lines="apt-get update -qq
apt-get install -y -qq --no-install-recommends cmake"
check "all installed, triggers pending and awaited among them" \
    $'man-db: install ok triggers-pending\nlibc-bin: install ok triggers-awaited\n' 0 "" 600 0 "" ""
check "one removed, its configuration kept" $'cmake: deinstall ok config-files\n' 0 "" 600 0 \
    "$install_lines" ""
check "one unpacked, not configured" $'cmake: install ok unpacked\n' 0 "" 600 0 "$install_lines" ""
check "lock held for a while" $'cmake: unknown ok not-installed\n' 2 "" 600 0 \
    "apt-get update -qq
apt-get update -qq
$install_lines" "another program holds the package manager's lock; waiting"
check "lock held past the bound" $'cmake: unknown ok not-installed\n' 99 "" 0 1 \
    "apt-get update -qq" "still held by another program after 0 s"
check "other failure ends at once" $'cmake: unknown ok not-installed\n' 0 cmake 600 1 \
    "apt-get update -qq" "Unable to locate package cmake"
if grep -q waiting "$scratch/err6"; then
    fail "a failure other than the lock was waited on"
fi

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "check-install-deps: $case_number cases of the dependency installer as expected"
