#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh, which checks it with lintian), checks its file
# list (dpkg-deb -c), installs it with dpkg -i, runs each installed program's --version, finds
# its manual pages, checks its menu entry and imports the Python package with Debian's python3,
# then removes it with dpkg --purge and checks that nothing of it is left behind. CI runs it
# after the tests, as root; without root it uses sudo.
#
# It installs only where it cannot cost anything: when ql785 is installed already, or a file of
# the package is on the system already, it stops before installing and says why.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
scratch=$(mktemp -d)
installed_by_us=no
cleanup() {
    if [ "$installed_by_us" = yes ]; then
        echo "package-check: removing the package after a failure"
        $sudo dpkg --purge ql785 >/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
failed=0
fail() {
    echo "package-check: $*" >&2
    failed=1
}

scripts/package.sh 2>&1 | tee "$scratch/package.log" | sed -n '/^== lintian/,$p'
deb=$(tail -n 1 "$scratch/package.log")
[ -f "$deb" ] || { echo "package-check: scripts/package.sh made no package" >&2; exit 1; }
version=$(dpkg-deb -f "$deb" Version)
case "$deb" in
    */ql785_"${version}"_amd64.deb) ;;
    *) fail "the package is named $deb, not ql785_${version}_amd64.deb" ;;
esac

# The package's files are those of an installation under /usr, with their modes.
echo "== dpkg-deb -c $deb"
dpkg-deb -c "$deb" | tee "$scratch/contents" | awk '{print $1, $6}'
programs=(ql785 ql5con ql530-export)
if [ -f sim/main.cpp ]; then
    programs+=(ql530-sim)
fi
packaged=$(awk '$1 !~ /^d/ {sub(/^\.\/usr\//, "", $6); print $6}' "$scratch/contents" | sort)
wanted=$(tests/install/expected-files.sh "$root" "${programs[@]}")
missing=$(comm -13 <(echo "$packaged") <(echo "$wanted"))
extra=$(comm -23 <(echo "$packaged") <(echo "$wanted"))
[ -z "$missing" ] || fail "not in the package:"$'\n'"$missing"
[ -z "$extra" ] || fail "in the package but not expected:"$'\n'"$extra"
for executable in "${programs[@]/#/bin/}" share/ql785/ql785-desktop; do
    grep -q "^-rwxr-xr-x root/root .* \./usr/$executable\$" "$scratch/contents" ||
        fail "usr/$executable is not an executable of root's"
done
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in python3-numpy libc6 libsdl2-2.0-0 libpng16-16 libhdf5-103-1; do
    [[ ", $depends," == *", $dependency"[\ ,]* ]] ||
        fail "the package does not depend on $dependency: $depends"
done
if [ "$failed" -ne 0 ]; then
    exit 1
fi

# Nothing of ours may be in the way: an installed ql785, or a file the package would replace.
if dpkg-query -W -f='${Status}' ql785 2>/dev/null | grep -q "installed"; then
    echo "package-check: ql785 is installed on this system already; it is left as it is" >&2
    exit 1
fi
paths=$(awk '{sub(/^\./, "", $6); print $6}' "$scratch/contents" | sed 's|/$||')
while IFS= read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        echo "$path" >>"$scratch/dirs-before"
    elif [ -e "$path" ] || [ -L "$path" ]; then
        echo "package-check: $path is on this system already; nothing is installed" >&2
        exit 1
    fi
done <<<"$paths"
touch "$scratch/dirs-before"

echo "== dpkg -i $deb"
installed_by_us=yes
$sudo dpkg -i "$deb"

echo "== the installed programs"
for p in "${programs[@]}"; do
    got=$("/usr/bin/$p" --version) || fail "/usr/bin/$p --version ended with $?"
    want=$("build-package/$p" --version)
    echo "$got"
    [ "$got" = "$want" ] && [[ "$got" == "$p $version"* ]] ||
        fail "/usr/bin/$p --version printed \"$got\", not \"$want\""
    page=$(man -w "$p" 2>/dev/null) || true
    [ "$page" = "/usr/share/man/man1/$p.1.gz" ] || fail "man $p finds \"$page\""
done
desktop-file-validate /usr/share/applications/ql785.desktop ||
    fail "desktop-file-validate refuses the installed menu entry"
if [ -d python/ql785 ]; then
    module=$(cd / && /usr/bin/python3 -c 'import ql785; print(ql785.__file__)') ||
        fail "python3 -c \"import ql785\" failed"
    echo "import ql785: $module"
    [[ "$module" == /usr/lib/python3/dist-packages/ql785/* ]] ||
        fail "python3 imported ql785 from $module, not from the package"
else
    echo "package-check: python/ql785 is not in the tree yet: the import of ql785 is skipped"
fi

echo "== dpkg --purge ql785"
$sudo dpkg --purge ql785
installed_by_us=no
if dpkg-query -W -f='${Status}' ql785 2>/dev/null | grep -q "installed"; then
    fail "ql785 is still installed"
fi
# Every file is gone, and every directory the package made; those that were there before stay.
while IFS= read -r path; do
    if grep -qxF "$path" "$scratch/dirs-before"; then
        [ -d "$path" ] || fail "$path was there before and is gone"
    elif [ -e "$path" ] || [ -L "$path" ]; then
        fail "$path is left behind"
    fi
done <<<"$paths"

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "package-check: $deb built, checked by lintian, installed, run and removed without a trace"
