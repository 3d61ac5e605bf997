#!/usr/bin/env bash
# One data set's conversion as whole processes, next to cp of the same output
# bytes and a short numpy script doing the same job, plus the peak resident
# memory of a conversion. Not part of `make test`; bench/many_bench.sh times
# many data sets in one process.
#
#   bench/batch_bench.sh [path/to/keldran]      (default: build-bench/keldran)
#
# Times whole processes in interleaved rounds (medians); numpy for
# /usr/bin/python3 (apt-get install -y python3-numpy); /usr/bin/time for the
# memory (apt-get install -y time).
set -euo pipefail
cd "$(dirname "$0")/.."

KELDRAN=$(realpath "${1:-build-bench/keldran}")
[ -x "$KELDRAN" ] || { echo "no program at $KELDRAN (make bench builds it)" >&2; exit 1; }
PYTHON=/usr/bin/python3
SAMPLES=32767
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/out" "$WORK/out-1" "$WORK/out-2"

# A data set of 32767 samples: a heating ramp with noise, mode 2.
"$PYTHON" - "$WORK" "$SAMPLES" <<'EOF'
import random, struct, sys
work, n = sys.argv[1], int(sys.argv[2])
header = bytearray(256)
struct.pack_into("<h", header, 6, 2)      # TMAmode: high sensitivity
struct.pack_into("<h", header, 18, 5)     # SamplingTime: 0.5 s
struct.pack_into("<h", header, 32, n)     # MeasDataPoint
open(f"{work}/DATA.DM", "wb").write(header)
rnd = random.Random(7)
c0 = [min(32767, 3700 + i // 8 + rnd.randint(-3, 3)) for i in range(n)]
c1 = [max(-32768, min(32767, i // 2 - 4000 + rnd.randint(-20, 20))) for i in range(n)]
open(f"{work}/DATA.0", "wb").write(struct.pack(f"<{n}h", *c0))
open(f"{work}/DATA.1", "wb").write(struct.pack(f"<{n}h", *c1))
EOF

cat > "$WORK/convert.py" <<'EOF'
import sys
import numpy as np
work, layout = sys.argv[1], sys.argv[2]
header = np.fromfile(f"{work}/DATA.DM", dtype="<i2", count=17)
mode, sampling, points = int(header[3]), int(header[9]), int(header[16])
resolution = np.float32(0.1 if mode == 1 else 0.002)
c0 = np.fromfile(f"{work}/DATA.0", dtype="<i2", count=points).astype(np.float32)
c1 = np.fromfile(f"{work}/DATA.1", dtype="<i2", count=points).astype(np.float32)
temperature = c0 * np.float32(0.08)
length = c1 * resolution
if layout == "1":
    time = np.float32(sampling / 10) * np.arange(points, dtype=np.float32)
    np.savetxt(f"{work}/out/DATA.TMA", np.column_stack([time, temperature, length]),
               fmt=["%8.1f", "%7.2f", "%10.3f"], delimiter=",", newline="\r\n",
               header="    sec,       K,    miro m", comments="")
else:
    np.savetxt(f"{work}/out/DATA.TMA",
               np.column_stack([np.round(temperature, 2), np.round(length, 3)]),
               fmt="%.7g", delimiter="\t", newline="\r\n")
EOF

# The copies copy each layout's own output bytes. Each command writes a file
# of its own, so that every run replaces what its last run wrote.
for layout in 1 2; do
    "$KELDRAN" -q -l "$layout" -o "$WORK/out" "$WORK/DATA"
    mv "$WORK/out/DATA.TMA" "$WORK/copy-source-$layout"
done
echo "data set: $SAMPLES samples; output $(stat -c %s "$WORK/copy-source-1") bytes (layout 1)," \
     "$(stat -c %s "$WORK/copy-source-2") bytes (layout 2); $(nproc) cores"

declare -A COMMANDS=(
    [copy-1]="cp $WORK/copy-source-1 $WORK/out/copy-1"
    [copy-2]="cp $WORK/copy-source-2 $WORK/out/copy-2"
    [keldran-1]="$KELDRAN -l 1 -o $WORK/out-1 $WORK/DATA"
    [keldran-2]="$KELDRAN -l 2 -o $WORK/out-2 $WORK/DATA"
    [numpy-1]="$PYTHON $WORK/convert.py $WORK 1"
    [numpy-2]="$PYTHON $WORK/convert.py $WORK 2"
)
ORDER=(copy-1 copy-2 keldran-1 keldran-2 numpy-1 numpy-2)
declare -A MEDIAN
# Interleaved rounds (bench/rounds.py), the slow script apart: its runs would
# crowd the others out of the caches.
for name in copy-1 copy-2 keldran-1 keldran-2; do
    printf '%s\t\t%s\n' "$name" "${COMMANDS[$name]}"
done >"$WORK/fast"
for name in numpy-1 numpy-2; do printf '%s\t\t%s\n' "$name" "${COMMANDS[$name]}"; done >"$WORK/slow"
while read -r name median; do MEDIAN[$name]=$median; done < <(
    "$PYTHON" bench/rounds.py "$WORK/fast" 40
    "$PYTHON" bench/rounds.py "$WORK/slow" 3
)
printf '%-10s %10s\n' command "median ms"
for name in "${ORDER[@]}"; do printf '%-10s %10.2f\n' "$name" "${MEDIAN[$name]}"; done
for layout in 1 2; do
    "$PYTHON" - "${MEDIAN[keldran-$layout]}" "${MEDIAN[copy-$layout]}" "${MEDIAN[numpy-$layout]}" "$layout" <<'EOF'
import sys
k, c, n, layout = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
print(f"layout {layout}: {k / c:.2f}x cp of its output (target within 1.5x), "
      f"numpy {n / k:.1f}x slower")
EOF
done

if [ -x /usr/bin/time ]; then
    for layout in 1 2; do
        rss=$(/usr/bin/time -v "$KELDRAN" -l "$layout" -o "$WORK/out" "$WORK/DATA" 2>&1 \
              | awk -F': ' '/Maximum resident set size/ {print $2}')
        echo "layout $layout: peak resident memory $rss KB (target under 8192 KB)"
    done
else
    echo "no /usr/bin/time: peak memory not measured"
fi
