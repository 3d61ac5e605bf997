#!/bin/sh
# scripts/check-layers on small trees: each rule broken once fails with a line
# that names it, and a tree that keeps them all passes.
set -u
checker="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

layers() {  # layers [LINE...]: a new tree's CMakeLists.txt, the layers and the lines given
    rm -rf "$work/src"
    mkdir -p "$work/src"
    {
        echo "keldran_layer(ground)"
        echo "keldran_layer(codepage ground)"
        echo "keldran_layer(numtext ground)"
        echo "keldran_layer(console ground codepage)"
        echo "keldran_layer(platform ground codepage)"
        echo "keldran_layer(terminal ground codepage console platform)"
        echo "target_link_libraries(keldran_terminal PUBLIC Threads::Threads)"
        echo "keldran_layer(dataset ground codepage numtext platform)"
        echo "keldran_layer(analysis ground dataset)"
        echo "keldran_layer(export ground codepage platform dataset)"
        echo "target_link_libraries(keldran_export PUBLIC \${CMAKE_DL_LIBS})"
        printf '%s\n' "$@"
    } >"$work/CMakeLists.txt"
}

put() {  # put PATH TEXT: a file of the tree's src/
    mkdir -p "$(dirname "$work/src/$1")"
    printf '%s\n' "$2" >"$work/src/$1"
}

sound_tree() {
    layers "$@"
    put main.cpp '#include "dialogue/RunProgram.h"'
    put dataset/Reader.cpp '#include "dataset/Reader.h"
#include <vector>
#include "platform/HostFiles.h"'
    put platform/posix/Files.cpp '#include <unistd.h>
#include <sys/stat.h>'
    put terminal/windows/Console.cpp '#include <windows.h>'
    put export/module/WorkApi.h '#include <stddef.h>
typedef struct { const char* bytes; size_t size; } Text;
int write_it(const Text* text, char* message, size_t message_size);'
}

expect() {  # expect STATUS WHAT [LINE]: the check's status, and a line of its output
    python3 "$checker" "$work/src" "$work/CMakeLists.txt" >"$work/out" 2>&1
    status=$?
    if [ "$status" -ne "$1" ]; then
        echo "FAIL: $2: status $status, expected $1"
        cat "$work/out"
        failures=$((failures + 1))
    elif [ $# -gt 2 ] && ! grep -qF -- "$3" "$work/out"; then
        echo "FAIL: $2: no line with '$3'"
        cat "$work/out"
        failures=$((failures + 1))
    fi
}

sound_tree
expect 0 "a tree that keeps every rule"

sound_tree
put dataset/Reader.cpp '#include "analysis/Segments.h"'
expect 1 "an include that goes up" "dataset/Reader.cpp:1: dataset may not include analysis/Segments.h"

sound_tree
put export/Sheet.cpp '#include "console/ScreenModel.h"'
expect 1 "an include that goes sideways" "export may not include console/ScreenModel.h"

sound_tree
put main.cpp '#include "dataset/Reader.h"'
expect 1 "main beyond the two front ends" "main may not include dataset/Reader.h"

sound_tree
put dataset/Reader.cpp '#include <sys/stat.h>'
expect 1 "a host header outside the host" "host header <sys/stat.h> outside the host folders"

sound_tree
put terminal/posix/Keys.cpp '#include <termios.h>'
expect 1 "a host header in a terminal backend but Windows'" "terminal/posix/Keys.cpp:1: host header"

sound_tree
put gui/Window.cpp '#include "ground/Failure.h"'
expect 1 "a folder that is no layer" "gui/Window.cpp: folder gui has no place in the layers"

sound_tree "target_link_libraries(keldran_platform PUBLIC keldran_console)"
expect 1 "the host linking the screen model" "keldran_platform links keldran_console"

sound_tree "target_link_libraries(keldran_numtext PUBLIC Threads::Threads)"
expect 1 "the formats reaching threads through a layer below" \
    "keldran_dataset links Threads::Threads"

sound_tree "target_link_libraries(keldran_analysis PUBLIC \${CMAKE_DL_LIBS})"
expect 1 "the analysis linking dl" "keldran_analysis links \${CMAKE_DL_LIBS}"

sound_tree "keldran_layer(analysis ground dataset terminal)"
expect 1 "the analysis linking the terminal" "keldran_analysis links keldran_terminal"

layers
sed -i '/keldran_layer(analysis/d' "$work/CMakeLists.txt"
expect 1 "a pure layer missing from the build" "no layer analysis"

: >"$work/CMakeLists.txt"
expect 1 "a build with no layers" "no keldran_layer calls"

# A module's interface is what two C++ runtimes share: it must be C.
sound_tree
put export/module/WorkApi.h '#include <string>
int write_it(const std::string* text);'
expect 1 "a C++ header" "WorkApi.h: a module interface must be C"

sound_tree
put export/module/WorkApi.h 'struct Content;
namespace keldran { int write_it(const Content& c); }'
expect 1 "a namespace and a reference" "WorkApi.h: a module interface must be C"

sound_tree
put export/module/WorkApi.h 'typedef struct { bool done; } Result;'
expect 1 "bool without stdbool.h" "WorkApi.h: a module interface must be C"

sound_tree
put export/module/Work.h 'namespace keldran { struct Content; }'
expect 0 "a module header that is no interface"

exit "$failures"
