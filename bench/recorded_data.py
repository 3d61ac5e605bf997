#!/usr/bin/env python3
"""Writes data sets that look like recorded ones, for the benchmarks.

    recorded_data.py DIR COUNT [--samples N] [--seed S] [--sampling TENTHS,...]
                     [--modes 1,2]

Each data set D0000 ... is a run of N samples (default 32767): a heating
leg, a hold, a cooling leg and a second heating leg, with the temperature
counts noisy by a few counts and the length counts drifting and noisy by a
few tens of counts over most of the 16-bit range in high sensitivity (mode
2) and a few thousand counts in low (mode 1). Sampling times (tenths of a
second) and modes go round the given lists, so a batch mixes them: by
default 0.5 s to 1.1 s and both modes. Every header field is filled as an
instrument fills it. Needs numpy (/usr/bin/python3 on Debian).
"""
import argparse
import struct

import numpy as np

KELVIN_PER_COUNT = 0.08
RESOLUTION_UM = {1: 0.1, 2: 0.002}


def text(value, width):
    return value.encode("ascii").ljust(width, b" ")


def header(samples, mode, sampling, k, start_k, rate, top_k, hold_s):
    ints = [0, 0, 0, mode, 5, 2, 0, 0, 5000 + 10 * (k % 7), sampling, 3,
            int(rate * 60), 0, int(top_k * 10), int(hold_s // 60), 1, samples]
    record = struct.pack("<17h", *ints)
    record += text("TMA", 6) + text(f"PMMA rod {k:04d}", 20) + struct.pack("<f", 5.0)
    record += text("Quartz", 16) + text("N2 50ml/min", 16)
    record += struct.pack("<ff", rate * 60, sampling / 10)
    record += text(f"{1 + k % 28:02d}-{1 + k % 12:02d}-03", 8)
    record += text(f"{k % 24:02d}:{k % 60:02d}:05", 8)
    record += struct.pack("<ff", 250.0, 0.0) + text("Lab Tech", 16)
    record += text(f"D{k:04d}.DM", 12) + text("BLANK.DM", 12) + text("QUARTZ", 12)
    record += text("heat-hold-cool-heat", 20) + struct.pack("<f", 1.0)
    record += text("TMA-DISK-01", 12) + text("V3.01", 6)
    return record + bytes(256 - len(record))


def profile(samples, step_s, start_k, rate, top_k):
    """Kelvin of each sample: heat to top_k, hold a tenth of the run, cool
    back by two thirds, heat to top_k again."""
    t = np.arange(samples) * step_s
    heat = (top_k - start_k) / rate
    hold = 0.1 * samples * step_s
    drop = (top_k - start_k) * 2 / 3
    cool = drop / rate
    kelvin = np.full(samples, top_k)
    kelvin = np.where(t < heat, start_k + rate * t, kelvin)
    after_hold = t - heat - hold
    kelvin = np.where((after_hold >= 0) & (after_hold < cool), top_k - rate * after_hold, kelvin)
    second = after_hold - cool
    kelvin = np.where(second >= 0, np.minimum(top_k, top_k - drop + rate * second), kelvin)
    return kelvin


def write_data_set(where, k, samples, sampling, mode, rng):
    step_s = sampling / 10
    start_k = 293.0 + rng.uniform(0, 10)
    top_k = 600.0 + rng.uniform(0, 300)
    # Rate chosen so the four legs fill about 90% of the run.
    span = (top_k - start_k) * (1 + 2 / 3 + 2 / 3)
    rate = span / (0.8 * samples * step_s)
    kelvin = profile(samples, step_s, start_k, rate, top_k)
    c0 = np.round(kelvin / KELVIN_PER_COUNT) + rng.integers(-4, 5, samples)
    # Length: expansion with the temperature, a slow drift, noise of tens
    # of counts; mode 2 spans most of the counts' range.
    counts_per_k = (55000 if mode == 2 else 3000) / (top_k - start_k)
    drift = np.cumsum(rng.normal(0, 2, samples))
    c1 = (kelvin - start_k) * counts_per_k - (27000 if mode == 2 else 1500) + drift
    c1 += rng.integers(-40, 41, samples)
    c0 = np.clip(c0, -32768, 32767).astype("<i2")
    c1 = np.clip(np.round(c1), -32768, 32767).astype("<i2")
    name = f"{where}/D{k:04d}"
    with open(name + ".DM", "wb") as f:
        f.write(header(samples, mode, sampling, k, start_k, rate, top_k, 0.1 * samples * step_s))
    c0.tofile(name + ".0")
    c1.tofile(name + ".1")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("count", type=int)
    parser.add_argument("--samples", type=int, default=32767)
    parser.add_argument("--seed", type=int, default=30)
    parser.add_argument("--sampling", default="5,6,7,8,9,10,11")
    parser.add_argument("--modes", default="1,2")
    args = parser.parse_args()
    samplings = [int(s) for s in args.sampling.split(",")]
    modes = [int(m) for m in args.modes.split(",")]
    rng = np.random.default_rng(args.seed)
    for k in range(args.count):
        write_data_set(args.dir, k, args.samples, samplings[k % len(samplings)],
                       modes[k % len(modes)], rng)


main()
