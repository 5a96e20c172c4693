#!/usr/bin/env bash
# Builds the Debian package of QL785, build-package/ql785_<version>_<arch>.deb, with CPack from a
# build of its own (with Debian's hardening flags, without tests and benchmarks), and checks it
# with lintian, which must report no error. Prints the package's path on the last line.
#
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-package

# Debian's compiler and linker flags for packages: fortified functions, the stack protector,
# read-only relocations, and source paths relative in the debugging data.
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQL785_TESTS=OFF -DQL785_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/ql785_${version}_$(dpkg --print-architecture).deb"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$build/cpack.log" >&2
    exit 1
}
if [ ! -f "$deb" ]; then
    echo "package.sh: cpack made no $deb:" >&2
    cat "$build/cpack.log" >&2
    exit 1
fi

echo "== lintian $deb"
lintian --info --fail-on error "$deb" || {
    echo "package.sh: lintian reports errors in $deb" >&2
    exit 1
}
echo "$deb"
