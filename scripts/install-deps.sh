#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing QL785 need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

# The compilers and build tools, the libraries, the console font the glyphs are converted from,
# clang and clang-format for the second build and the format check, and for the test of the
# window in a real window system an X server (Xvfb), xdotool to type into it, and Xlib with the
# damage extension to read the window back; the X server's core fonts (xfonts-base) draw the
# message windows of programs started without a terminal. pandoc converts the manual pages, which man-db
# renders in their test; desktop-file-utils checks the menu entry; file, lintian and Debian's
# numpy (the Python package's dependency) are for building, checking and installing the Debian
# package (scripts/package.sh, scripts/package-check.sh). Debian's own Python 3 with numpy,
# scipy (the fit tests' references), pytest, PyVISA with its pure-Python backend (which drives
# the command server in its test), matplotlib, setuptools and venv serve the Python package in
# python/ and the tests. libhdf5 (its C API) writes the acquisitions' records; h5py reads them
# in the Python package, and hdf5-tools and silx read them in the record's tests. scripts/bench.sh installs what its measurements under X need itself.
packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libasound2-dev libpng-dev zlib1g-dev libhdf5-dev
  hdf5-tools python3-h5py python3-silx
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  console-setup-linux
  clang clang-format
  xvfb xdotool libx11-dev libxdamage-dev xfonts-base
  pandoc man-db desktop-file-utils file lintian
  python3 python3-numpy python3-scipy python3-pytest python3-pyvisa-py python3-matplotlib
  python3-setuptools python3-venv python3-h5py python3-pymeasure python3-mypy
)

# A package counts as installed once dpkg has unpacked and configured it, even while triggers of
# another package it activated are still pending (dpkg runs those at the end of its next run).
installed() {
  case "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" in
    *" ok installed" | *" ok triggers-pending" | *" ok triggers-awaited") return 0 ;;
    *) return 1 ;;
  esac
}

missing=()
for p in "${packages[@]}"; do
  if ! installed "$p"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

# Another package manager (an automatic update, a software centre) may hold dpkg's or apt's lock:
# apt-get is tried again while the lock is held, for at most QL785_LOCK_WAIT seconds (default 600),
# saying what it waits for; any other failure ends at once.
lock_wait=${QL785_LOCK_WAIT:-600}
lock_poll=${QL785_LOCK_POLL:-5}
deadline=$((SECONDS + lock_wait))
apt_get() {
  local errors
  errors=$(mktemp)
  while :; do
    if $sudo env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors"; then
      rm -f "$errors"
      return 0
    fi
    if ! grep -q "Could not get lock\|Unable to lock\|Unable to acquire the dpkg frontend lock" "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      echo "install-deps: the package manager's lock is still held by another program after ${lock_wait} s; try again when it has finished" >&2
      rm -f "$errors"
      return 1
    fi
    echo "install-deps: another program holds the package manager's lock; waiting (at most $((deadline - SECONDS)) s more)" >&2
    sleep "$lock_poll"
  done
}

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
