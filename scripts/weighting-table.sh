#!/bin/sh
# Writes the user guide's "Which weighting?" table: simulated counts fitted by the program's fit
# engine (fit_tool, built with the tests) with each weighting, their coverage and bias
# (tests/fit_tool/weighting_check.py). The test command holds the table to a fresh simulation.
#
#   scripts/weighting-table.sh [--bin BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build"
if [ "${1:-}" = "--bin" ]; then
    bin=$2
fi
if [ ! -x "$bin/fit_tool" ]; then
    echo "weighting-table: no $bin/fit_tool: build the tests first (cmake --build build)" >&2
    exit 1
fi
exec /usr/bin/python3 "$here/tests/fit_tool/weighting_check.py" --tool "$bin/fit_tool" \
    --write "$here/docs/user-guide.md"
