#!/usr/bin/env python3
"""Times keldran.open(...).to_pandas() of a 32767-sample data set against
pandas.read_csv of the CSV `keldran export` writes of it, in interleaved
rounds in one process, and prints the medians and their ratio.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [build] [rounds]

The data set looks recorded: heating, a hold, a cooling leg and heating again,
noise on both channels and a drift of the length (tests/python/datasets.py).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "python"))

import datasets  # noqa: E402
import keldran  # noqa: E402
import pandas  # noqa: E402

WARMUP_ROUNDS = 5


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 41
    with tempfile.TemporaryDirectory() as directory:
        # Nine hours at 1 K/min: from room temperature to about 540 K and back.
        header = datasets.write(directory, "RUN", samples=32767, seed=11, rate_k_per_min=1.0)
        subprocess.run([os.path.join(build, "keldran"), "export", "-q", "-o", directory, header],
                       check=True)
        csv = os.path.join(directory, "RUN.csv")
        steps = {
            "keldran.open().to_pandas()": lambda: keldran.open(header).to_pandas(),
            "pandas.read_csv()": lambda: pandas.read_csv(csv),
        }
        times = {name: [] for name in steps}
        for round_ in range(WARMUP_ROUNDS + rounds):
            for name, step in steps.items():
                start = time.perf_counter()
                step()
                if round_ >= WARMUP_ROUNDS:
                    times[name].append((time.perf_counter() - start) * 1000)
    medians = {name: statistics.median(t) for name, t in times.items()}
    for name, median in medians.items():
        print(f"{name:28} {median:8.3f} ms")
    ours, theirs = medians.values()
    print(f"ratio {ours / theirs:.3f} (wanted <= 0.1)")


main()
