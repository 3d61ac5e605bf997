#!/bin/sh
# scripts/check-layers on small trees: a module interface that names a C++
# type (or includes a C++ header) fails; one of plain C passes.
set -u
checker="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

tree() {  # tree NAME HEADER-TEXT: a src/ with export/module/NAME holding the text
    rm -rf "$work/src"
    mkdir -p "$work/src/export/module"
    printf '%s\n' "$2" >"$work/src/export/module/$1"
    for layer in ground codepage numtext platform dataset analysis export; do
        echo "keldran_layer($layer)"
    done >"$work/CMakeLists.txt"
}

expect() {  # expect STATUS WHAT
    python3 "$checker" "$work/src" "$work/CMakeLists.txt" >"$work/out" 2>&1
    status=$?
    if [ "$status" -ne "$1" ]; then
        echo "FAIL: $2: status $status, expected $1"; cat "$work/out"
        failures=$((failures + 1))
    fi
}

tree WorkApi.h '#include <stddef.h>
typedef struct { const char* bytes; size_t size; } Text;
int write_it(const Text* text, char* message, size_t message_size);'
expect 0 "a plain C interface"

tree WorkApi.h '#include <string>
int write_it(const std::string* text);'
expect 1 "a C++ header"

tree WorkApi.h 'struct Content;
namespace keldran { int write_it(const Content& c); }'
expect 1 "a namespace and a reference"

tree WorkApi.h 'typedef struct { bool done; } Result;'
expect 1 "bool without stdbool.h"

grep -q "WorkApi.h: a module interface must be C" "$work/out" ||
    { echo "FAIL: the message names the header"; failures=$((failures + 1)); }

tree Work.h 'namespace keldran { struct Content; }'
expect 0 "a module header that is no interface"

exit "$failures"
