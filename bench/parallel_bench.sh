#!/usr/bin/env bash
# Workers: 200 data sets of 32767 samples converted (and exported) with -j 1
# and -j 4 on four cores (taskset), timed in interleaved rounds
# (bench/rounds.py); the outputs compared byte for byte, the peak resident
# memory at -j 4; for what the machine gives, one cp against four of the same
# outputs and a loop that only computes, four times in a row against four at
# once. Not part of `make test`.
#
#   bench/parallel_bench.sh [path/to/keldran]      (default: build-bench/keldran)
#
# Needs taskset (util-linux), /usr/bin/time and numpy for /usr/bin/python3.
set -euo pipefail
cd "$(dirname "$0")/.."

KELDRAN=$(realpath "${1:-build-bench/keldran}")
[ -x "$KELDRAN" ] || { echo "no program at $KELDRAN (make bench builds it)" >&2; exit 1; }
COUNT=200
SAMPLES=32767
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/in" "$WORK/one" "$WORK/four" "$WORK/ref"

/usr/bin/python3 - "$WORK/in" "$SAMPLES" "$COUNT" <<'EOF2'
import sys
import numpy as np
where, n, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
header = np.zeros(128, dtype="<i2")
header[3], header[8], header[9], header[16] = 2, 5000, 5, n  # mode, L0, interval, points
rnd = np.random.default_rng(5)
i = np.arange(n)
for k in range(count):
    header.tofile(f"{where}/D{k:04d}.DM")
    c0 = np.minimum(32767, 3600 + k % 50 + i // 8 + rnd.integers(-3, 4, n))
    c1 = np.clip(i // 2 - 4000 + k + rnd.integers(-20, 21, n), -32768, 32767)
    c0.astype("<i2").tofile(f"{where}/D{k:04d}.0")
    c1.astype("<i2").tofile(f"{where}/D{k:04d}.1")
EOF2
NAMES=$(cd "$WORK/in" && ls *.DM | sed "s|^|$WORK/in/|" | tr '\n' ' ')
CORES=0-3
echo "cores: $(nproc) on the machine, the runs held to $CORES"

run_on_cores() { printf '%s\t%s\ttaskset -c %s %s\n' "$1" "$2" "$CORES" "$3"; }
EMPTY="rm -rf $WORK/one/* $WORK/four/*"
"$KELDRAN" convert -q -o "$WORK/ref" $NAMES

# What the machine itself gives four writers: the 200 outputs copied by one
# cp and by four at once. Writing into the page cache shares the memory's
# bandwidth, so this is about as far as -j 4 can go once the conversion's
# own work is small. And what it gives four processes that only compute: the
# four cores are a share of a shared host, so even that gains less than 4x.
mkdir -p "$WORK/copy"
echo "cp $WORK/ref/* $WORK/copy/" >"$WORK/cp-one.sh"
echo "ls $WORK/ref/* | xargs -P 4 -n 50 cp -t $WORK/copy" >"$WORK/cp-four.sh"
LOOP="awk 'BEGIN { for (i = 0; i < 3e6; i++) s += i }'"
echo "for k in 1 2 3 4; do $LOOP; done" >"$WORK/loop-in-a-row.sh"
echo "for k in 1 2 3 4; do $LOOP & done; wait" >"$WORK/loop-at-once.sh"

# Each run writes new files (the directories are emptied before it).
{
    for command in convert export; do
        run_on_cores "$command-j1" "$EMPTY" "$KELDRAN $command -q -j 1 -o $WORK/one $NAMES"
        run_on_cores "$command-j4" "$EMPTY" "$KELDRAN $command -q -j 4 -o $WORK/four $NAMES"
    done
    run_on_cores cp-one "rm -rf $WORK/copy/*" "sh $WORK/cp-one.sh"
    run_on_cores cp-four "rm -rf $WORK/copy/*" "sh $WORK/cp-four.sh"
    run_on_cores loop-in-a-row "" "sh $WORK/loop-in-a-row.sh"
    run_on_cores loop-at-once "" "sh $WORK/loop-at-once.sh"
} >"$WORK/new"
# Run over the outputs of the last run, a conversion waits on the disk
# instead: ext4 starts writing a file out when it is renamed over another,
# so the 190 MB must reach the disk, at any number of workers.
{
    run_on_cores convert-j1-replacing "" "$KELDRAN convert -q -j 1 -o $WORK/one $NAMES"
    run_on_cores convert-j4-replacing "" "$KELDRAN convert -q -j 4 -o $WORK/four $NAMES"
    run_on_cores export-j1-replacing "" "$KELDRAN export -q -j 1 -o $WORK/one $NAMES"
    run_on_cores export-j4-replacing "" "$KELDRAN export -q -j 4 -o $WORK/four $NAMES"
} >"$WORK/replacing"

declare -A MEDIAN
while read -r name median; do MEDIAN[$name]=$median; done < <(
    /usr/bin/python3 bench/rounds.py "$WORK/new" 20
    /usr/bin/python3 bench/rounds.py "$WORK/replacing" 5
)
# The metadata names its data file, so it is compared up to the directory.
same_outputs() {
    diff -r -x '*.json' "$WORK/one" "$WORK/four" >/dev/null || return 1
    for json in "$WORK"/one/*.json; do
        cmp -s <(sed "s|$WORK/one/||" "$json") <(sed "s|$WORK/four/||" "$WORK/four/${json##*/}") ||
            return 1
    done
}
if same_outputs; then
    echo "-j 1 and -j 4 wrote the same bytes (the metadata up to its output directory)"
else
    echo "-j 1 and -j 4 wrote different outputs" >&2
    exit 1
fi
for command in convert export; do
    /usr/bin/time -f "$command -j 4: peak resident memory %M KB" \
        taskset -c $CORES "$KELDRAN" $command -q -j 4 -o "$WORK/four" $NAMES
done

ratio() {
    awk -v name="$1" -v a="${MEDIAN[$2]}" -v b="${MEDIAN[$3]}" \
        'BEGIN { printf "%-28s %8.1f ms against %8.1f ms: %.2fx\n", name, a, b, a / b }'
}
echo "medians; the goal for keldran -j 4 is at least 2.5x"
ratio "convert -j 1 / -j 4" convert-j1 convert-j4
ratio "export -j 1 / -j 4" export-j1 export-j4
ratio "convert, replacing" convert-j1-replacing convert-j4-replacing
ratio "export, replacing" export-j1-replacing export-j4-replacing
ratio "cp: one / four at once" cp-one cp-four
ratio "loop: in a row / at once" loop-in-a-row loop-at-once
