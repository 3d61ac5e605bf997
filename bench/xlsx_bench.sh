#!/usr/bin/env bash
# The workbook on data sets like recorded ones (bench/recorded_data.py:
# noise, drift, holds, cooling legs, mixed sampling times, both
# sensitivities): one workbook next to openpyxl writing the same cells
# (bench/peers/xlsx_openpyxl.py, its cells compared with keldran's first),
# eight at -j 1 and -j 4 on four cores (taskset -c 0-3), and the peak
# memory; beside -j 4, the eight as four processes at a time (xargs -P 4),
# what the cores themselves give. Interleaved rounds (bench/rounds.py). Not
# part of `make test`.
#
#   bench/xlsx_bench.sh [BUILD_DIR]   (default: build-bench)
#
# Needs numpy and openpyxl for /usr/bin/python3, taskset, xargs and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=$(realpath "${1:-build-bench}")
KELDRAN=$BUILD/keldran
[ -x "$KELDRAN" ] || { echo "no program at $KELDRAN (make bench builds it)" >&2; exit 1; }
PYTHON=/usr/bin/python3
ROUNDS=${ROUNDS:-7}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/rec" "$WORK/one" "$WORK/ref"

"$PYTHON" bench/recorded_data.py "$WORK/rec" 8 >/dev/null
cp "$WORK"/rec/D0003.* "$WORK/one/"
ONE=$WORK/one/D0003
EIGHT=$(ls "$WORK"/rec/*.DM | tr '\n' ' ')
ls "$WORK"/rec/*.DM >"$WORK/eight"

# The peer writes keldran's cells; both workbooks must hold the same ones.
"$KELDRAN" export -q -f xlsx -o "$WORK/ref" "$ONE"
"$PYTHON" bench/peers/xlsx_cells.py dump "$WORK/ref/D0003.xlsx" "$WORK/cells.json"
"$PYTHON" bench/peers/xlsx_openpyxl.py "$WORK/cells.json" "$WORK/peer.xlsx"
"$PYTHON" bench/peers/xlsx_cells.py same "$WORK/ref/D0003.xlsx" "$WORK/peer.xlsx" ||
    { echo "openpyxl's workbook holds other cells" >&2; exit 1; }
echo "recorded-like data sets of 32767 samples; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"

COMMANDS=$WORK/commands
{
    printf 'xlsx-1\trm -rf %s; mkdir %s\t%s\n' "$WORK/o1" "$WORK/o1" \
        "$KELDRAN export -q -f xlsx -o $WORK/o1 $ONE"
    printf 'openpyxl-1\trm -f %s\t%s\n' "$WORK/peer.xlsx" \
        "$PYTHON bench/peers/xlsx_openpyxl.py $WORK/cells.json $WORK/peer.xlsx"
    for j in 1 4; do
        printf 'xlsx-8-j%s\trm -rf %s; mkdir %s\t%s\n' "$j" "$WORK/o8" "$WORK/o8" \
            "taskset -c 0-3 $KELDRAN export -q -f xlsx -j $j -o $WORK/o8 $EIGHT"
    done
    # The most four workers can gain here: the eight as eight processes, four
    # at a time, which share nothing but the cores, their caches and clocks.
    printf 'xlsx-8-p4\trm -rf %s; mkdir %s\t%s\n' "$WORK/o8" "$WORK/o8" \
        "taskset -c 0-3 xargs -a $WORK/eight -P 4 -n 1 $KELDRAN export -q -f xlsx -o $WORK/o8"
} >"$COMMANDS"
declare -A MS
while read -r name median; do MS[$name]=$median; done < <("$PYTHON" bench/rounds.py "$COMMANDS" "$ROUNDS")

peak() { rm -rf "$WORK/m"; mkdir "$WORK/m"; /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
echo "medians of $ROUNDS interleaved rounds"
awk -v k="${MS[xlsx-1]}" -v p="${MS[openpyxl-1]}" \
    'BEGIN { printf "%-40s %8.1f ms  openpyxl %8.1f ms  %5.2fx  (goal <= 0.15x)\n", "one workbook", k, p, k / p }'
awk -v a="${MS[xlsx-8-j1]}" -v b="${MS[xlsx-8-j4]}" \
    'BEGIN { printf "%-40s %8.1f ms  -j 4     %8.1f ms  %5.2fx  (goal >= 3x)\n", "eight workbooks on 4 cores, -j 1", a, b, a / b }'
awk -v a="${MS[xlsx-8-j1]}" -v b="${MS[xlsx-8-j4]}" -v p="${MS[xlsx-8-p4]}" \
    'BEGIN { printf "%-40s %8.1f ms  -j 4     %8.1f ms  %5.2fx  (-j 1 against them %.2fx)\n", "the eight as four processes at a time", p, b, b / p, a / p }'
# Whether a lock or shared state holds the workers back: the CPU time of the
# eight at both counts, and how often the -j 4 run waited (blocked, as on a
# lock or the disk) and was preempted (its cores given to other work). The
# same CPU time and a few dozen waits mean the workbooks do not wait on each
# other; a ratio below 3x then comes from cores shared with other work.
cpu() { rm -rf "$WORK/c"; mkdir "$WORK/c"; /usr/bin/time -f '%e %U %S %w %c' "$@" 2>&1 >/dev/null | tail -n 1; }
read -r _ user1 sys1 _ _ < <(cpu taskset -c 0-3 "$KELDRAN" export -q -f xlsx -j 1 -o "$WORK/c" $EIGHT)
read -r wall4 user4 sys4 waits4 preempted4 < <(cpu taskset -c 0-3 "$KELDRAN" export -q -f xlsx -j 4 -o "$WORK/c" $EIGHT)
awk -v u1="$user1" -v s1="$sys1" -v w4="$wall4" -v u4="$user4" -v s4="$sys4" -v b="$waits4" -v p="$preempted4" \
    'BEGIN { c1 = u1 + s1; c4 = u4 + s4
        printf "%-40s %8.2f s   -j 4 %8.2f s  (-j 4: %.2f cores busy, %d waits, %d preemptions)\n",
        "CPU time of the eight, -j 1", c1, c4, c4 / w4, b, p }'
one=$(peak "$KELDRAN" export -q -f xlsx -o "$WORK/m" "$ONE")
four=$(peak taskset -c 0-3 "$KELDRAN" export -q -f xlsx -j 4 -o "$WORK/m" $EIGHT)
base=$(peak "$KELDRAN" info "$ONE")
awk -v one="$one" -v four="$four" -v base="$base" 'BEGIN {
    printf "%-40s %8d KB  -j 4 %8d KB: %d KB a worker over info'"'"'s %d KB  (goal <= 16 MB)\n",
        "peak memory, one workbook", one, four, (four - base) / 4, base }'
