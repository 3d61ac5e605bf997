#!/usr/bin/env bash
# The program builds on a machine without GoogleTest and Google Benchmark:
# configure as if neither were installed, build keldran alone, run it.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake -S "$source_dir" -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; fail "configure"; }
grep -q "GoogleTest not found: the tests are not built" "$tmp/configure.log" ||
    fail "configure does not say that the tests are skipped"
grep -q "Google Benchmark not found: the benchmarks are not built" "$tmp/configure.log" ||
    fail "configure does not say that the benchmarks are skipped"
cmake --build "$tmp/build" -j4 >"$tmp/build.log" 2>&1 || { tail -n 40 "$tmp/build.log"; fail "build"; }
[ ! -e "$tmp/build/keldran_tests" ] || fail "the tests were built all the same"
"$tmp/build/keldran" --version | grep '^keldran ' >/dev/null || fail "keldran --version"
echo "the program builds and runs without the test libraries"
