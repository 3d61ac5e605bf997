#!/usr/bin/env bash
# Every command on data sets like recorded ones (bench/recorded_data.py:
# noise, drift, holds, cooling legs, sampling times 0.5 to 1.1 s, both
# sensitivities), next to its peers, in interleaved rounds (bench/rounds.py)
# of one run, so that the ratios are printed together. Each peer's output is
# compared with the command's bytes before anything is timed. Not part of
# `make test`.
#
#   bench/recorded_bench.sh [BUILD_DIR] [PARTS]   (default: build-bench, "convert export info plot dialogue")
#
# BUILD_DIR holds keldran and write_same_bytes (make bench builds both).
# Needs numpy for /usr/bin/python3 and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=$(realpath "${1:-build-bench}")
PARTS=${2:-convert export info plot dialogue}
KELDRAN=$BUILD/keldran
WRITER=$BUILD/write_same_bytes
for program in "$KELDRAN" "$WRITER"; do
    [ -x "$program" ] || { echo "no program at $program (make bench builds it)" >&2; exit 1; }
done
PYTHON=/usr/bin/python3
ROUNDS=${ROUNDS:-15}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/rec" "$WORK/one" "$WORK/ref200" "$WORK/ref1" "$WORK/csv200" "$WORK/csv1"

"$PYTHON" bench/recorded_data.py "$WORK/rec" 1000
cp "$WORK"/rec/D0003.* "$WORK/one/"   # 0.8 s, high sensitivity
HEADERS=("$WORK"/rec/*.DM)
first() { echo "${HEADERS[@]:0:$1}"; }  # the first N data sets (no pipe to break early)
ALL=$(first 1000)
FIRST200=$(first 200)
ONE=$WORK/one/D0003

fail() { echo "$*" >&2; exit 1; }
same_dirs() { diff -r "$1" "$2" >/dev/null || fail "$3 wrote other bytes than keldran"; }

"$KELDRAN" convert -q -o "$WORK/ref200" $FIRST200
"$KELDRAN" convert -q -o "$WORK/ref1" "$ONE"
"$KELDRAN" export -q --no-metadata -o "$WORK/csv200" $FIRST200
"$KELDRAN" export -q --no-metadata -o "$WORK/csv1" "$ONE"
echo "1000 recorded-like data sets of 32767 samples; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"

# Each command writes into an empty directory; its output is checked after
# one run against the reference (the peers), or is the reference (keldran).
empty() { echo "rm -rf $WORK/o-$1; mkdir $WORK/o-$1"; }
line() { printf '%s\t%s\t%s\n' "$1" "$(empty "$1")" "$2"; }
COMMANDS=$WORK/commands
: >"$COMMANDS"
check_first() {  # name, command, reference directory
    eval "$(empty "$1")"
    $2 >/dev/null
    same_dirs "$3" "$WORK/o-$1" "$1"
    line "$1" "$2" >>"$COMMANDS"
}
if [[ $PARTS == *convert* ]]; then
    check_first convert-1 "$KELDRAN convert -q -o $WORK/o-convert-1 $ONE" "$WORK/ref1"
    check_first write-1 "$WRITER $WORK/o-write-1 $WORK/ref1/D0003.TMA" "$WORK/ref1"
    printf 'cp-1\trm -f %s\tcp %s %s\n' "$WORK/cp-1" "$WORK/ref1/D0003.TMA" "$WORK/cp-1" >>"$COMMANDS"
    check_first convert-200 "$KELDRAN convert -q -o $WORK/o-convert-200 $FIRST200" "$WORK/ref200"
    check_first write-200 "$WRITER $WORK/o-write-200 $(ls "$WORK"/ref200/* | tr '\n' ' ')" "$WORK/ref200"
    printf 'cp-r-200\trm -rf %s\tcp -r %s %s\n' "$WORK/cp-200" "$WORK/ref200" "$WORK/cp-200" >>"$COMMANDS"
fi
if [[ $PARTS == *export* ]]; then
    check_first csv-1 "$KELDRAN export -q --no-metadata -o $WORK/o-csv-1 $ONE" "$WORK/csv1"
    check_first write-csv-1 "$WRITER $WORK/o-write-csv-1 $WORK/csv1/D0003.csv" "$WORK/csv1"
    check_first csv-200 "$KELDRAN export -q --no-metadata -o $WORK/o-csv-200 $FIRST200" "$WORK/csv200"
    check_first write-csv-200 "$WRITER $WORK/o-write-csv-200 $(ls "$WORK"/csv200/* | tr '\n' ' ')" \
        "$WORK/csv200"
    [[ $PARTS == *convert* ]] || fail "export's ratio per byte needs the convert part"
fi
if [[ $PARTS == *info* ]]; then
    "$KELDRAN" info --json $ALL >"$WORK/info-keldran.json"
    "$PYTHON" bench/peers/info_json.py $ALL >"$WORK/info-python.json"
    # The same objects: keldran's JSON writes a few doubles in 17 digits
    # where Python writes the shortest, the same double either way.
    "$PYTHON" -c 'import json, sys
a, b = (open(f).read().splitlines() for f in sys.argv[1:])
sys.exit(len(a) != len(b) or any(json.loads(x) != json.loads(y) for x, y in zip(a, b)))' \
        "$WORK/info-keldran.json" "$WORK/info-python.json" || fail "info_json.py printed other objects"
    printf 'info-json-1000\t\t%s\n' "$KELDRAN info --json $ALL" >>"$COMMANDS"
    printf 'python-struct-1000\t\t%s\n' "$PYTHON bench/peers/info_json.py $ALL" >>"$COMMANDS"
fi
if [[ $PARTS == *plot* ]]; then
    printf 'plot-png\t\t%s\n' "$KELDRAN plot -o $WORK/plot.png $ONE" >>"$COMMANDS"
    printf 'plot-svg\t\t%s\n' "$KELDRAN plot -o $WORK/plot.svg $ONE" >>"$COMMANDS"
fi

declare -A MS
while read -r name median; do MS[$name]=$median; done < <("$PYTHON" bench/rounds.py "$COMMANDS" "$ROUNDS")
if [[ $PARTS == *dialogue* ]]; then
    while read -r name median; do MS[$name]=$median; done < <(
        "$PYTHON" bench/dialogue_cpu.py "$KELDRAN" "$WORK/one" D0003 "$ROUNDS")
fi

bytes() { du -sb "$1" | cut -f1; }
row() {  # what, keldran ms, peer name, peer ms, goal
    awk -v what="$1" -v k="$2" -v peer="$3" -v p="$4" -v goal="$5" \
        'BEGIN { printf "%-44s %9.1f ms  %-18s %9.1f ms  %5.2fx  (goal %s)\n", what, k, peer, p, k / p, goal }'
}
echo "medians of $ROUNDS interleaved rounds"
if [[ $PARTS == *convert* ]]; then
    row "convert, one data set, new output" "${MS[convert-1]}" "write same bytes" "${MS[write-1]}" "<= 1.15x"
    row "" "${MS[convert-1]}" "cp" "${MS[cp-1]}" "<= 1.1x"
    row "convert, 200 data sets, -j 1" "${MS[convert-200]}" "cp -r" "${MS[cp-r-200]}" "<= 1.3x"
    row "" "${MS[convert-200]}" "write same bytes" "${MS[write-200]}" "-"
fi
if [[ $PARTS == *export* ]]; then
    row "CSV export, one data set" "${MS[csv-1]}" "write same bytes" "${MS[write-csv-1]}" "<= 1.5x"
    row "CSV export, 200 data sets" "${MS[csv-200]}" "write same bytes" "${MS[write-csv-200]}" "<= 1.5x"
    for n in 1 200; do
        csv_bytes=$(bytes "$WORK/csv$n")
        tma_bytes=$(bytes "$WORK/ref$n")
        awk -v what="CSV export per byte / convert per byte, $n" -v e="${MS[csv-$n]}" \
            -v c="${MS[convert-$n]}" -v eb="$csv_bytes" -v cb="$tma_bytes" \
            'BEGIN { printf "%-44s %5.2fx  (goal <= 2x)\n", what, (e / eb) / (c / cb) }'
    done
fi
if [[ $PARTS == *info* ]]; then
    row "info --json, 1000 data sets" "${MS[info-json-1000]}" "python struct" "${MS[python-struct-1000]}" "<= 0.3x"
fi
if [[ $PARTS == *plot* ]]; then
    printf '%-44s %9.1f ms  (goal <= 50 ms)\n' "plot, PNG 1200x800, one data set" "${MS[plot-png]}"
    printf '%-44s %9.1f ms  (goal <= 25 ms)\n' "plot, SVG 1200x800, one data set" "${MS[plot-svg]}"
    for n in 1 100 1000; do
        names=$(first "$n")
        png=$(/usr/bin/time -f %M "$KELDRAN" plot -o "$WORK/many.png" $names 2>&1 >/dev/null | tail -n 1)
        text=$(COLUMNS=200 LINES=60 /usr/bin/time -f %M "$KELDRAN" plot $names 2>&1 >/dev/null | tail -n 1)
        printf '%-44s PNG %7d KB, text %7d KB  (goal: flat, 1000 under 64 MB)\n' \
            "plot, peak memory, $n data sets" "$png" "$text"
    done
fi
if [[ $PARTS == *dialogue* ]]; then
    row "dialogue conversion CPU, terminal 80x25" "${MS[dialogue-terminal]}" "convert CPU" "${MS[convert]}" "<= 2x"
    row "dialogue conversion CPU, piped" "${MS[dialogue-piped]}" "convert CPU" "${MS[convert]}" "<= 2x"
fi
