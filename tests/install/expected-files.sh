#!/usr/bin/env bash
# Prints, one a line and sorted, every file an installation of QL785 holds, relative to its
# prefix: what the install test finds in a scratch prefix and what the Debian package holds
# under /usr.
#
#   tests/install/expected-files.sh SOURCE_DIR PROGRAM...
set -euo pipefail
source=$(cd "$1" && pwd)
shift
{
    for p in "$@"; do
        echo "bin/$p"
        echo "share/man/man1/$p.1.gz"
    done
    for f in user-guide.md headless.md remote.md copyright changelog.gz; do
        echo "share/doc/ql785/$f"
    done
    for picture in "$source"/docs/pictures/*.png; do
        echo "share/doc/ql785/pictures/$(basename "$picture")"
    done
    echo share/applications/ql785.desktop
    echo share/ql785/ql785-desktop
    for size in 32 64 128 256; do
        echo "share/icons/hicolor/${size}x${size}/apps/ql785.png"
    done
    if [ -d "$source/python/ql785" ]; then
        (cd "$source/python/ql785" &&
            find . -type f ! -name '*.pyc' ! -path '*/__pycache__/*' |
            sed 's|^\./|lib/python3/dist-packages/ql785/|')
        echo share/doc/ql785/python.md
        for picture in "$source"/docs/python-pictures/*.png; do
            echo "share/doc/ql785/python-pictures/$(basename "$picture")"
        done
        for example in "$source"/python/examples/*.py; do
            echo "share/doc/ql785/examples/$(basename "$example")"
        done
    fi
} | sort
