#!/usr/bin/env bash
# Installs KELDRAN into a scratch prefix (and with DESTDIR), makes its Debian
# package and unpacks that into a scratch root; each must give a working
# keldran, its man page and its completion.
#
#   tests/packaging/install_test.sh                   configure and build the program afresh
#   tests/packaging/install_test.sh --build-dir DIR   use a build tree already made (ctest)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# A sanitizer build of the program: the font libraries' caches are no leak.
export LSAN_OPTIONS=suppressions=$source_dir/tests/lsan.supp
build_dir=
while (($#)); do
    case $1 in
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        *) echo "usage: $0 [--build-dir DIR]" >&2; exit 2 ;;
    esac
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/keldran-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "install_test: FAIL: $*" >&2
    exit 1
}
step() { echo "== $*"; }

if [[ -z $build_dir ]]; then
    step "configure and build the program alone"
    build_dir=$tmp/build
    # The install must not wait for the tests and benchmarks to build.
    cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$tmp/configure.log" ||
        { cat "$tmp/configure.log"; fail "configure"; }
    cmake --build "$build_dir" -j4 --target keldran_installed_parts >"$tmp/build.log" ||
        { tail -n 40 "$tmp/build.log"; fail "build"; }
fi

# The files an install gives under ROOT (a prefix, or a DESTDIR and its prefix).
check_tree() {
    local root=$1 what=$2 f
    for f in bin/keldran share/man/man1/keldran.1.gz share/bash-completion/completions/keldran \
        share/doc/keldran/README.md share/doc/keldran/LICENSE share/doc/keldran/copyright \
        share/doc/keldran/changelog.gz; do
        [[ -f $root/$f ]] || fail "$what: no $f"
    done
    [[ -x $root/bin/keldran ]] || fail "$what: bin/keldran is not executable"
    local version
    version=$("$root/bin/keldran" --version) || fail "$what: keldran --version failed"
    [[ $version == keldran* ]] || fail "$what: keldran --version says '$version'"
    echo "$what: $(head -n 1 <<<"$version")"
    # The pictures come from the module the install puts in lib/keldran/modules/.
    if [[ -e $build_dir/keldran-pictures.so ]]; then
        [[ -f $root/lib/keldran/modules/keldran-pictures.so ]] || fail "$what: no lib/keldran/modules/keldran-pictures.so"
        "$root/bin/keldran" plot -o "$tmp/$what.png" "$source_dir/examples/SAMPLE.DM" ||
            fail "$what: keldran plot -o cannot draw with the installed module"
        [[ -s $tmp/$what.png ]] || fail "$what: no picture"
    fi
    # So do the workbooks, from theirs.
    if [[ -e $build_dir/keldran-xlsx.so ]]; then
        [[ -f $root/lib/keldran/modules/keldran-xlsx.so ]] || fail "$what: no lib/keldran/modules/keldran-xlsx.so"
        mkdir -p "$tmp/$what-xlsx"
        "$root/bin/keldran" export -q -f xlsx -o "$tmp/$what-xlsx" "$source_dir/examples/SAMPLE.DM" ||
            fail "$what: keldran export -f xlsx cannot write with the installed module"
        [[ -s $tmp/$what-xlsx/SAMPLE.xlsx ]] || fail "$what: no workbook"
    fi
    # The Python module, with its type stub, where Debian's Python finds it.
    # (Not in a sanitizer build: Debian's Python cannot load an ASan module without a preload.)
    local modules=("$build_dir"/python/keldran*.so)
    # (The whole of ldd's answer is read: grep -q would stop early, ldd could
    # die of the closed pipe, and pipefail would take that for no libasan.)
    if [[ -e ${modules[0]} ]] && [[ $(ldd "${modules[0]}") != *libasan* ]]; then
        local site=$root/lib/python3/dist-packages
        [[ -f $site/keldran.pyi ]] || fail "$what: no lib/python3/dist-packages/keldran.pyi"
        PYTHONPATH=$site /usr/bin/python3 -c '
import sys, keldran
assert keldran.__file__.startswith(sys.argv[1]), keldran.__file__
assert len(keldran.open(sys.argv[2])) == 3000' "$site" "$source_dir/examples/SAMPLE.DM" ||
            fail "$what: the installed Python module does not open the example"
    fi
    # And the viewer's server from its own.
    if [[ -e $build_dir/keldran-viewer.so ]]; then
        [[ -f $root/lib/keldran/modules/keldran-viewer.so ]] ||
            fail "$what: no lib/keldran/modules/keldran-viewer.so"
    fi
    # The completion registers itself in a plain bash.
    bash -c "source '$root/share/bash-completion/completions/keldran' && complete -p keldran" \
        >/dev/null || fail "$what: the completion registers nothing"
    if command -v man >/dev/null; then
        local found
        found=$(MANPATH=$root/share/man man -w keldran 2>/dev/null) ||
            fail "$what: man -w keldran finds no page under share/man"
        [[ $found == "$root/share/man/man1/keldran.1.gz" ]] || fail "$what: man found $found"
    fi
}

step "cmake --install --prefix"
cmake --install "$build_dir" --prefix "$tmp/prefix" >/dev/null
check_tree "$tmp/prefix" "prefix"

# bash-completion finds the file where it looks for completions on demand.
if [[ -r /usr/share/bash-completion/bash_completion ]]; then
    XDG_DATA_DIRS=$tmp/prefix/share bash -c '
        source /usr/share/bash-completion/bash_completion
        __load_completion keldran && complete -p keldran' >/dev/null ||
        fail "bash-completion does not load share/bash-completion/completions/keldran"
else
    echo "(bash-completion is not installed: its loader is not tried)"
fi

step "DESTDIR with a prefix (make install DESTDIR=... PREFIX=...)"
DESTDIR=$tmp/staged cmake --install "$build_dir" --prefix /opt/keldran >/dev/null
check_tree "$tmp/staged/opt/keldran" "DESTDIR"

if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
    echo "(dpkg-deb or dpkg-shlibdeps missing, package dpkg-dev: the .deb is not tried)"
    exit 0
fi

step "cpack -G DEB"
(cd "$tmp" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$tmp/package") \
    >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/package/*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no .deb"
deb=
for candidate in "${debs[@]}"; do
    echo "package: $(basename "$candidate")"
    [[ $(dpkg-deb -f "$candidate" Package) == keldran ]] && deb=$candidate
done
[[ -n $deb ]] || fail "no package is named keldran"

# Every package passes lintian: no error, no warning (an override in the
# package says why it is one).
if command -v lintian >/dev/null; then
    for candidate in "${debs[@]}"; do
        step "lintian $(basename "$candidate")"
        lintian --fail-on error,warning --tag-display-limit 0 "$candidate" ||
            fail "lintian finds fault with $(basename "$candidate")"
    done
else
    echo "(lintian is not installed: the packages are not checked)"
fi

[[ $(dpkg-deb -f "$deb" Package) == keldran ]] || fail "the package is not named keldran"
[[ $(dpkg-deb -f "$deb" Section) == science ]] || fail "the section is not science"
depends=$(dpkg-deb -f "$deb" Depends)
[[ -n $depends ]] || fail "the package has no Depends line"
echo "Depends: $depends"

# The package that holds a library file; Debian's merged /usr lists some under
# /lib and others under /usr/lib, so both spellings and the real path are tried.
owner_of() {
    local path=$1 candidate
    for candidate in "$path" "$(realpath "$path")" "/usr$path" "${path#/usr}"; do
        dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
    done
    return 1
}

# Every shared library the binary and its modules link directly comes
# from a package in Depends.
needed=$(for binary in "$build_dir/keldran" "$build_dir"/keldran-pictures.so "$build_dir"/keldran-xlsx.so \
    "$build_dir"/python/keldran*.so; do
    [[ -e $binary ]] && readelf -d "$binary"
done | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
while read -r soname path; do
    grep -qxF "$soname" <<<"$needed" || continue
    owner=$(owner_of "$path") || continue  # a library of no package (a local build)
    echo "links $soname ($owner)"
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
        fail "the binary links $soname of $owner, which Depends does not name"
done < <(for binary in "$build_dir/keldran" "$build_dir"/keldran-pictures.so "$build_dir"/keldran-xlsx.so \
    "$build_dir"/python/keldran*.so; do
    [[ -e $binary ]] && ldd "$binary"
done | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }' | sort -u)

listing=$(dpkg-deb -c "$deb")
for f in ./usr/bin/keldran ./usr/share/man/man1/keldran.1.gz \
    ./usr/share/bash-completion/completions/keldran ./usr/share/doc/keldran/copyright; do
    grep -q " $f\$" <<<"$listing" || fail "the package lacks $f"
done

step "dpkg -x into a scratch root"
dpkg -x "$deb" "$tmp/root"
check_tree "$tmp/root/usr" "package"
echo "install_test: OK"
