#!/usr/bin/env bash
# Every manual page the build made renders with man-db without a warning, has the sections a
# page of ours must have, and lists in OPTIONS exactly the long options its program's --help
# shows.
#
#   tests/install/check-man-pages.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
failed=0
fail() {
    echo "check-man-pages: $*" >&2
    failed=1
}

options_of() {
    grep -o -- '--[a-z][a-z0-9-]*' | sort -u
}

checked=0
for program in ql785 ql5con ql530-export ql530-sim; do
    page="$build/man/$program.1.gz"
    if [ ! -x "$build/$program" ]; then
        continue
    fi
    if [ ! -f "$page" ]; then
        fail "$program has no manual page ($page)"
        continue
    fi
    # The check Debian's tools make of a page: man-db and groff's warnings, on a page of 80
    # columns.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
        fail "man could not render $page"
    [ -z "$warnings" ] || fail "$program.1 renders with warnings:"$'\n'"$warnings"

    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null) || true
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES EXAMPLES; do
        grep -qx "$section" <<<"$text" || fail "$program.1 has no section $section"
    done
    documented=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$text" | options_of)
    shown=$("$build/$program" --help | options_of) || fail "$program --help failed"
    only_page=$(comm -23 <(echo "$documented") <(echo "$shown"))
    only_help=$(comm -13 <(echo "$documented") <(echo "$shown"))
    [ -z "$only_page" ] || fail "$program.1 documents options that --help does not show: $only_page"
    [ -z "$only_help" ] || fail "$program --help shows options that $program.1 does not document: $only_help"
    [ -n "$documented" ] || fail "$program.1 documents no option"
    checked=$((checked + 1))
done
if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "check-man-pages: $checked manual pages render and document the options of --help"
