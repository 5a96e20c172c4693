#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing QL785 need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

# The compilers and build tools, the libraries, the console font the glyphs are converted from,
# clang and clang-format for the second build and the format check, and for the test of the
# window in a real window system an X server (Xvfb), xdotool to type into it, and Xlib with the
# damage extension to read the window back. pandoc converts the manual pages, which man-db
# renders in their test; desktop-file-utils checks the menu entry; file, lintian and Debian's
# numpy (the Python package's dependency) are for building, checking and installing the Debian
# package (scripts/package.sh, scripts/package-check.sh). Debian's own Python 3 with numpy,
# scipy (the fit tests' references), pytest, PyVISA with its pure-Python backend (which drives
# the command server in its test), matplotlib, setuptools and venv serve the Python package in
# python/ and the tests. scripts/bench.sh installs what its measurements under X need itself.
packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libasound2-dev libpng-dev zlib1g-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  console-setup-linux
  clang clang-format
  xvfb xdotool libx11-dev libxdamage-dev
  pandoc man-db desktop-file-utils file lintian
  python3 python3-numpy python3-scipy python3-pytest python3-pyvisa-py python3-matplotlib
  python3-setuptools python3-venv python3-h5py python3-pymeasure python3-mypy
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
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
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
