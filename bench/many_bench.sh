#!/usr/bin/env bash
# Many data sets in one process with one worker, as whole processes: 200
# data sets of 32767 samples in one `keldran` run next to `cp -r` of its 200
# outputs and the numpy script of batch_bench.sh over the same 200; then the
# cost per data set for 1, 10, 100 and 1000 data sets, which should stay
# flat. Not part of `make test`.
#
#   bench/many_bench.sh [path/to/keldran] [layout]   (default: build-bench/keldran, 1)
#
# Needs hyperfine and numpy for /usr/bin/python3.
set -euo pipefail
cd "$(dirname "$0")/.."

KELDRAN=$(realpath "${1:-build-bench/keldran}")
LAYOUT=${2:-1}
[ -x "$KELDRAN" ] || { echo "no program at $KELDRAN (make bench builds it)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }
PYTHON=/usr/bin/python3
SAMPLES=32767
MOST=1000
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/in" "$WORK/out" "$WORK/ref"

# 1000 data sets of heating ramps with their own noise, mode 2, 0.5 s.
"$PYTHON" - "$WORK/in" "$SAMPLES" "$MOST" <<'EOF2'
import sys
import numpy as np
where, n, most = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
header = np.zeros(128, dtype="<i2")
header[3], header[9], header[16] = 2, 5, n  # TMAmode, SamplingTime, MeasDataPoint
rnd = np.random.default_rng(11)
i = np.arange(n)
for k in range(most):
    header.tofile(f"{where}/D{k:04d}.DM")
    start = 3600 + k % 50
    c0 = np.minimum(32767, start + i // 8 + rnd.integers(-3, 4, n))
    c1 = np.clip(i // 2 - 4000 + k + rnd.integers(-20, 21, n), -32768, 32767)
    c0.astype("<i2").tofile(f"{where}/D{k:04d}.0")
    c1.astype("<i2").tofile(f"{where}/D{k:04d}.1")
EOF2

names() { for ((k = 0; k < $1; ++k)); do printf '%s/in/D%04d ' "$WORK" "$k"; done; }

cat > "$WORK/convert_many.py" <<'EOF2'
import sys
import numpy as np
out, layout, stems = sys.argv[1], sys.argv[2], sys.argv[3:]
for stem in stems:
    header = np.fromfile(f"{stem}.DM", dtype="<i2", count=17)
    mode, sampling, points = int(header[3]), int(header[9]), int(header[16])
    resolution = np.float32(0.1 if mode == 1 else 0.002)
    c0 = np.fromfile(f"{stem}.0", dtype="<i2", count=points).astype(np.float32)
    c1 = np.fromfile(f"{stem}.1", dtype="<i2", count=points).astype(np.float32)
    temperature = c0 * np.float32(0.08)
    length = c1 * resolution
    name = f"{out}/{stem.rsplit('/', 1)[1]}.TMA"
    if layout == "1":
        time = np.float32(sampling / 10) * np.arange(points, dtype=np.float32)
        np.savetxt(name, np.column_stack([time, temperature, length]),
                   fmt=["%8.1f", "%7.2f", "%10.3f"], delimiter=",", newline="\r\n",
                   header="    sec,       K,    miro m", comments="")
    else:
        np.savetxt(name, np.column_stack([np.round(temperature, 2), np.round(length, 3)]),
                   fmt="%.7g", delimiter="\t", newline="\r\n")
EOF2

"$KELDRAN" -q -l "$LAYOUT" -o "$WORK/ref" $(names 200)
BYTES=$(du -sb "$WORK/ref" | cut -f1)
echo "200 data sets of $SAMPLES samples, layout $LAYOUT: $BYTES bytes of output; $(nproc) cores"

median_ms() { "$PYTHON" -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"]*1000)' "$1"; }

# Interleaved rounds (bench/rounds.py); each run writes into an empty directory.
printf 'keldran\trm -rf %s; mkdir %s\t%s\n' "$WORK/out" "$WORK/out" \
    "$KELDRAN -q -l $LAYOUT -o $WORK/out $(names 200)" >"$WORK/fast"
printf 'cp\trm -rf %s\tcp -r %s %s\n' "$WORK/copy" "$WORK/ref" "$WORK/copy" >>"$WORK/fast"
printf 'numpy\trm -rf %s; mkdir %s\t%s\n' "$WORK/out" "$WORK/out" \
    "$PYTHON $WORK/convert_many.py $WORK/out $LAYOUT $(names 200)" >"$WORK/slow"
declare -A MEDIAN
while read -r name median; do MEDIAN[$name]=$median; done < <(
    "$PYTHON" bench/rounds.py "$WORK/fast" 30
    "$PYTHON" bench/rounds.py "$WORK/slow" 2
)
K=${MEDIAN[keldran]}; C=${MEDIAN[cp]}; N=${MEDIAN[numpy]}
printf '%-24s %10s\n' command "median ms"
printf '%-24s %10.1f\n' "keldran (200, -j 1)" "$K" "cp -r of the outputs" "$C" "numpy script" "$N"
awk -v k="$K" -v c="$C" -v n="$N" \
    'BEGIN { printf "keldran %.2fx cp -r (target within 1.5x); numpy %.1fx keldran\n", k / c, n / k }'

echo "cost per data set, layout $LAYOUT:"
for count in 1 10 100 1000; do
    hyperfine -N --warmup 1 --min-runs 5 --prepare "sh -c 'rm -rf $WORK/out; mkdir $WORK/out'" \
        -n "$count" "$KELDRAN -q -l $LAYOUT -o $WORK/out $(names "$count")" \
        --export-json "$WORK/p.json" >/dev/null
    awk -v t="$(median_ms "$WORK/p.json")" -v n="$count" \
        'BEGIN { printf "  %5d data sets: %9.1f ms, %6.3f ms each\n", n, t, t / n }'
done
