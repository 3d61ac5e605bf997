#!/usr/bin/env bash
# The echo of an interactive conversion on a real terminal: a data set of
# 32767 samples converted in tmux at 80 x 25, timed from the answer to the
# output-kind menu to the final screen, next to the time the same window
# takes to show the same 32767 echo lines through cat. Not part of
# `make test`; the target is a conversion within about 1.5x the cat.
#
#   bench/echo_bench.sh [path/to/keldran] [runs]   (default: build-bench/keldran, 5 runs)
#
# Needs tmux and /usr/bin/python3. Each figure is the median of the runs; the
# screen is polled with capture-pane, so both carry the same few milliseconds
# of polling.
set -euo pipefail
cd "$(dirname "$0")/.."

KELDRAN=$(realpath "${1:-build-bench/keldran}")
RUNS=${2:-5}
[ -x "$KELDRAN" ] || { echo "no program at $KELDRAN (make bench builds it)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
SAMPLES=32767
WORK=$(mktemp -d)
SOCKET="keldran-echo-bench-$$"
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"; rm -rf "$WORK"' EXIT

# A data set of 32767 samples: a heating ramp with noise, mode 1.
/usr/bin/python3 - "$WORK" "$SAMPLES" <<'EOF'
import random, struct, sys
work, n = sys.argv[1], int(sys.argv[2])
header = bytearray(256)
struct.pack_into("<h", header, 6, 1)      # TMAmode: low sensitivity
struct.pack_into("<h", header, 18, 10)    # SamplingTime: 1 s
struct.pack_into("<h", header, 32, n)     # MeasDataPoint
open(f"{work}/DATA.DM", "wb").write(header)
rnd = random.Random(5)
c0 = [min(32767, 3727 + i // 8 + rnd.randint(-2, 2)) for i in range(n)]
c1 = [max(-32768, min(32767, i // 4 - 3000 + rnd.randint(-5, 5))) for i in range(n)]
open(f"{work}/DATA.0", "wb").write(struct.pack(f"<{n}h", *c0))
open(f"{work}/DATA.1", "wb").write(struct.pack(f"<{n}h", *c1))
EOF

# The echo lines as the screen shows them, from the same dialogue with piped
# keys and output (UTF-8 text, one line per screen line).
printf ' %s\rYDATA\rY1\r ' "$WORK/" | (cd "$WORK" && env -u VEL "$KELDRAN") > "$WORK/dialogue.txt"
grep '^Nr\.=' "$WORK/dialogue.txt" > "$WORK/echo.txt" || true
rm -f "$WORK/DATA.TMA"
LINES_SHOWN=$(wc -l < "$WORK/echo.txt")
[ "$LINES_SHOWN" -eq "$SAMPLES" ] || { echo "the piped run echoed $LINES_SHOWN lines, not $SAMPLES" >&2; exit 1; }
LAST_LINE=$(tail -n 1 "$WORK/echo.txt")

now() { date +%s%N; }
wait_for() {
    local limit=$(( $(date +%s) + 60 )) screen
    while :; do
        screen=$(tm capture-pane -p -t main 2>/dev/null) || { echo "the tmux session is gone" >&2; exit 1; }
        [[ $screen == *"$1"* ]] && return
        [ "$(date +%s)" -lt "$limit" ] || { echo "timed out waiting for: $1" >&2; echo "$screen" >&2; exit 1; }
    done
}

# A window of 80 x 25 running $1 (a new server may fail to come up under load: tried again).
start_session() {
    for _ in 1 2 3; do
        tm new-session -d -s main -x 80 -y 25 "$1" 2>/dev/null && tm has-session -t main 2>/dev/null && return
        tm kill-server 2>/dev/null || true
        sleep 0.2
    done
    echo "tmux did not start" >&2
    exit 1
}

# Milliseconds from the RETURN that answers the menu to the final screen.
time_conversion() {
    start_session "cd '$WORK' && env -u NO_COLOR VEL='$WORK/' '$KELDRAN'; exec sleep 600"
    wait_for "Push Any Key !!"
    tm send-keys -t main -l ' '
    wait_for "Your wanted TMA File is in this Directory ?"
    tm send-keys -t main -l 'Y'
    wait_for "File.Name = ?"
    tm send-keys -t main -l 'DATA'
    tm send-keys -t main Enter
    wait_for "you want to convert to ASCII ?"
    tm send-keys -t main -l 'Y'
    wait_for "Which type ?"
    tm send-keys -t main -l '1'
    wait_for "Which type ? 1"
    local start end
    start=$(now)
    tm send-keys -t main Enter
    wait_for "All converts were completed"
    end=$(now)
    tm kill-server
    echo $(( (end - start) / 1000000 ))
}

# Milliseconds from the RETURN that starts cat to the last echo line shown.
time_cat() {
    start_session "echo ready; read -r _; cat '$WORK/echo.txt'; exec sleep 600"
    wait_for "ready"
    local start end
    start=$(now)
    tm send-keys -t main Enter
    wait_for "$LAST_LINE"
    end=$(now)
    tm kill-server
    echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

conversions=() cats=()
for _ in $(seq "$RUNS"); do
    conversions+=("$(time_conversion)")
    cats+=("$(time_cat)")
done
CONVERSION=$(printf '%s\n' "${conversions[@]}" | median)
CAT=$(printf '%s\n' "${cats[@]}" | median)

echo "echo of $SAMPLES samples in tmux at 80 x 25 ($(wc -c < "$WORK/echo.txt") bytes of echo text), $RUNS runs"
printf '%-28s %8s   runs: %s\n' "conversion with echo" "$CONVERSION ms" "${conversions[*]}"
printf '%-28s %8s   runs: %s\n' "cat of the echo lines" "$CAT ms" "${cats[*]}"
awk -v k="$CONVERSION" -v c="$CAT" 'BEGIN { printf "ratio %.2f (target at most about 1.5)\n", k / c }'
