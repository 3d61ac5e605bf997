#!/usr/bin/env bash
# make install in a fresh build tree builds the program and what it installs,
# and none of the tests and benchmarks.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

make -C "$source_dir" --no-print-directory install BUILD="$tmp/build" PREFIX="$tmp/prefix" \
    JOBS=4 CMAKE_FLAGS=-DCMAKE_BUILD_TYPE=Release >"$tmp/make.log" 2>&1 ||
    { tail -n 40 "$tmp/make.log"; fail "make install"; }
"$tmp/prefix/bin/keldran" --version | grep '^keldran ' >/dev/null || fail "the installed keldran"
built=$(find "$tmp/build" -maxdepth 1 -type f -perm -u+x \( -name '*_tests' -o -name '*_bench' \))
[[ -z $built ]] || fail "make install built $built"
echo "make install built only what it installs"
