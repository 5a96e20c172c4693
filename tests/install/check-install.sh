#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that it holds every file it should and
# nothing else, that the icons are pictures of their sizes, that the menu entry is valid and runs
# the installed launcher, and that the installed programs run from there.
#
#   tests/install/check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
failed=0
fail() {
    echo "check-install: $*" >&2
    failed=1
}

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log" >&2
    exit 1
}

programs=(ql785 ql5con ql530-export)
if [ -x "$build/ql530-sim" ]; then
    programs+=(ql530-sim)
fi

# Every file expected is there, and nothing else is.
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$("$source/tests/install/expected-files.sh" "$source" "${programs[@]}")
missing=$(comm -13 <(echo "$installed") <(echo "$wanted"))
extra=$(comm -23 <(echo "$installed") <(echo "$wanted"))
[ -z "$missing" ] || fail "not installed:"$'\n'"$missing"
[ -z "$extra" ] || fail "installed but not expected:"$'\n'"$extra"

for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || fail "bin/$p is not executable"
done
[ -x "$prefix/share/ql785/ql785-desktop" ] || fail "the launcher is not executable"

# Each icon is a PNG of the size its directory names (the width and height of its header,
# big-endian).
for icon in "$prefix"/share/icons/hicolor/*/apps/ql785.png; do
    [ -f "$icon" ] || continue
    size=$(basename "$(dirname "$(dirname "$icon")")")
    size=${size%%x*}
    signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
    read -r -a header < <(od -An -tu1 -j16 -N8 "$icon")
    width=$(( (header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3] ))
    height=$(( (header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7] ))
    if [ "$signature" != 89504e470d0a1a0a ] || [ "$width" != "$size" ] || [ "$height" != "$size" ]
    then
        fail "icon ${size}x${size} is a picture of ${width}x${height} (signature $signature)"
    fi
done

# The menu entry is valid and runs the installed launcher.
entry="$prefix/share/applications/ql785.desktop"
if [ -f "$entry" ]; then
    desktop-file-validate "$entry" || fail "desktop-file-validate refuses the menu entry"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ "$exec_line" = "$prefix/share/ql785/ql785-desktop" ] ||
        fail "the menu entry runs \"$exec_line\", not the installed launcher"
    grep -qx 'Icon=ql785' "$entry" || fail "the menu entry does not name the icon ql785"
fi

# The installed programs run from the prefix: each answers --version as the built one does, and
# ql785 runs a key script in demonstration mode to its end.
for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || continue
    got=$("$prefix/bin/$p" --version) || fail "$prefix/bin/$p --version ended with $?"
    want=$("$build/$p" --version)
    [ "$got" = "$want" ] && [[ "$got" == "$p "* ]] ||
        fail "$p --version printed \"$got\", the built one \"$want\""
done
if [ -x "$prefix/bin/ql785" ]; then
    run="$scratch/run"
    mkdir "$run"
    printf '%5d%5d%5d%5d%s\r\n' 4 0 0 0 C >"$run/QL785.CFG"
    printf '%5d%5d%5d%5d\r\n' 49152 696 0 0 >>"$run/QL785.CFG"
    printf '%5d%5d%5d%5d%5d%5d%5d%5d%5d\r\n' 0 15 10 11 14 12 8 4 15 >>"$run/QL785.CFG"
    printf 'wait 40\nscreenshot end.png\n' >"$run/keys.txt"
    status=0
    (cd "$run" && "$prefix/bin/ql785" --headless --keys keys.txt >output.txt 2>&1) || status=$?
    if [ "$status" -ne 7 ] || [ ! -s "$run/end.png" ]; then
        fail "the installed ql785 ended a key script with status $status:"$'\n'"$(cat "$run/output.txt")"
    fi
fi

# Debian's python3 finds the Python package in the prefix's dist-packages.
if [ -d "$source/python/ql785" ]; then
    found=$(cd / && PYTHONPATH="$prefix/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
        /usr/bin/python3 -c 'import ql785; print(ql785.__file__)') || fail "import ql785 failed"
    [[ "$found" == "$prefix/lib/python3/dist-packages/ql785/"* ]] ||
        fail "python3 imported ql785 from $found, not from the prefix"
else
    echo "check-install: python/ql785 is not in the tree: no Python package to install"
fi

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "check-install: $(echo "$wanted" | wc -l) files installed as expected into a scratch prefix"
