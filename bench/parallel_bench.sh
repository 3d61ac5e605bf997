#!/usr/bin/env bash
# Workers: 200 data sets of 32767 samples converted (and exported) with -j 1
# and -j 4 on four cores (taskset), timed by hyperfine; the outputs compared
# byte for byte, the peak resident memory at -j 4; for what the machine
# gives, one cp against four of the same outputs and a loop that only
# computes, four times in a row against four at once. Not part of `make test`.
#
#   bench/parallel_bench.sh [path/to/keldran]      (default: build-bench/keldran)
#
# Needs hyperfine, taskset (util-linux), /usr/bin/time and numpy for /usr/bin/python3.
set -euo pipefail
cd "$(dirname "$0")/.."

KELDRAN=$(realpath "${1:-build-bench/keldran}")
[ -x "$KELDRAN" ] || { echo "no program at $KELDRAN (make bench builds it)" >&2; exit 1; }
COUNT=200
SAMPLES=32767
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/in" "$WORK/one" "$WORK/four"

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

# Each run writes new files (the directories are emptied before it). Run
# over the outputs of the last run, a conversion waits on the disk instead:
# ext4 starts writing a file out when it is renamed over another, so the
# 190 MB must reach the disk, at any number of workers ("replacing").
for command in convert export; do
    hyperfine --warmup 1 --runs 10 --prepare "rm -rf $WORK/one/* $WORK/four/*" \
        -n "$command -j 1" "taskset -c $CORES $KELDRAN $command -q -j 1 -o $WORK/one $NAMES" \
        -n "$command -j 4" "taskset -c $CORES $KELDRAN $command -q -j 4 -o $WORK/four $NAMES"
    diff -r "$WORK/one" "$WORK/four" >/dev/null && echo "$command: -j 1 and -j 4 wrote the same bytes"
    hyperfine --warmup 1 --runs 5 \
        -n "$command -j 1, replacing" "taskset -c $CORES $KELDRAN $command -q -j 1 -o $WORK/one $NAMES" \
        -n "$command -j 4, replacing" "taskset -c $CORES $KELDRAN $command -q -j 4 -o $WORK/four $NAMES"
    /usr/bin/time -f "$command -j 4: peak resident memory %M KB" \
        taskset -c $CORES "$KELDRAN" $command -q -j 4 -o "$WORK/four" $NAMES
    rm -rf "$WORK/one"/* "$WORK/four"/*
done

# What the machine itself gives four writers: the 200 outputs copied by one
# cp and by four at once on the same cores. Writing into the page cache
# shares the memory's bandwidth, so this is about as far as -j 4 can go once
# the conversion's own work is small.
"$KELDRAN" convert -q -o "$WORK/one" $NAMES
mkdir -p "$WORK/copy"
hyperfine --warmup 1 --runs 10 --prepare "rm -rf $WORK/copy/*" \
    -n "cp, one process" "taskset -c $CORES sh -c 'cp $WORK/one/* $WORK/copy/'" \
    -n "cp, four at once" \
    "taskset -c $CORES sh -c 'ls $WORK/one/* | xargs -P 4 -n 50 cp -t $WORK/copy'"

# And what it gives four processes that only compute: the same loop four
# times, one after another and all four at once. The four cores are a share
# of a shared host, so even this gains less than 4x.
LOOP="awk 'BEGIN { for (i = 0; i < 3e6; i++) s += i }'"
hyperfine --warmup 1 --runs 10 \
    -n "a loop four times, one after another" \
    "taskset -c $CORES sh -c \"for k in 1 2 3 4; do $LOOP; done\"" \
    -n "a loop four times, all at once" \
    "taskset -c $CORES sh -c \"for k in 1 2 3 4; do $LOOP & done; wait\""
