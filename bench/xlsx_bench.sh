#!/usr/bin/env bash
# The workbook on data sets like recorded ones (bench/recorded_data.py:
# noise, drift, holds, cooling legs, mixed sampling times, both
# sensitivities): one workbook next to openpyxl writing the same cells
# (bench/peers/xlsx_openpyxl.py, its cells compared with keldran's first),
# eight at -j 1 and -j 4 on four cores (taskset -c 0-3), and the peak
# memory. Interleaved rounds (bench/rounds.py). Not part of `make test`.
#
#   bench/xlsx_bench.sh [BUILD_DIR]   (default: build-bench)
#
# Needs numpy and openpyxl for /usr/bin/python3, taskset and /usr/bin/time.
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
} >"$COMMANDS"
declare -A MS
while read -r name median; do MS[$name]=$median; done < <("$PYTHON" bench/rounds.py "$COMMANDS" "$ROUNDS")

peak() { rm -rf "$WORK/m"; mkdir "$WORK/m"; /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
echo "medians of $ROUNDS interleaved rounds"
awk -v k="${MS[xlsx-1]}" -v p="${MS[openpyxl-1]}" \
    'BEGIN { printf "%-40s %8.1f ms  openpyxl %8.1f ms  %5.2fx  (goal <= 0.15x)\n", "one workbook", k, p, k / p }'
awk -v a="${MS[xlsx-8-j1]}" -v b="${MS[xlsx-8-j4]}" \
    'BEGIN { printf "%-40s %8.1f ms  -j 4     %8.1f ms  %5.2fx  (goal >= 3x)\n", "eight workbooks on 4 cores, -j 1", a, b, a / b }'
one=$(peak "$KELDRAN" export -q -f xlsx -o "$WORK/m" "$ONE")
four=$(peak taskset -c 0-3 "$KELDRAN" export -q -f xlsx -j 4 -o "$WORK/m" $EIGHT)
base=$(peak "$KELDRAN" info "$ONE")
awk -v one="$one" -v four="$four" -v base="$base" 'BEGIN {
    printf "%-40s %8d KB  -j 4 %8d KB: %d KB a worker over info'"'"'s %d KB  (goal <= 16 MB)\n",
        "peak memory, one workbook", one, four, (four - base) / 4, base }'
