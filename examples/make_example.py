#!/usr/bin/env python3
"""Writes the example data set SAMPLE.DM, SAMPLE.0 and SAMPLE.1 into this folder.

A synthetic TMA run: a 5 mm polymer rod heated from room temperature at
5 degrees per minute, sampled once a second. It expands slowly below its
glass transition near 380 K and about three times faster above it. The
values are made up here; nothing is taken from a real instrument.
"""
import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 3000
START_K = 298.15
RATE_K_PER_S = 5.0 / 60.0
GLASS_K = 380.0
LENGTH_UM = 5000.0
ALPHA_GLASS = 70e-6     # per kelvin, below the transition
ALPHA_RUBBER = 200e-6   # per kelvin, above it
RESOLUTION_UM = 0.1     # mode 1, low sensitivity
KELVIN_PER_COUNT = 0.08


def text(value: str, width: int) -> bytes:
    data = value.encode("ascii")
    assert len(data) <= width
    return data.ljust(width, b" ")


def header() -> bytes:
    ints = [
        0, 0, 0,          # three words the report does not show
        1,                # TMAmode: low sensitivity (MACRO)
        5, 2, 0, 0,       # recorder scales of channels 0..3
        int(LENGTH_UM),   # initial length, um
        10,               # sampling time: 1.0 s
        3,                # recorder derivative time code: 32 s
        5, 0,             # 5 degrees per minute
        int(round((START_K + RATE_K_PER_S * SAMPLES) * 10)),  # target, 0.1 K
        0, 0,             # no hold
        SAMPLES,
    ]
    record = struct.pack("<17h", *ints)
    record += text("TMA", 6)
    record += text("PMMA rod 5mm", 20)
    record += struct.pack("<f", 5.0)
    record += text("Quartz", 16)
    record += text("N2 50ml/min", 16)
    record += struct.pack("<f", 5.0)
    record += struct.pack("<f", 1.0)
    record += text("26-11-03", 8)
    record += text("14:32:05", 8)
    record += struct.pack("<ff", 250.0, 0.0)
    record += text("Lab Tech", 16)
    record += text("SAMPLE.DM", 12)
    record += text("BLANK.DM", 12)
    record += text("QUARTZ", 12)
    record += text("glass transition", 20)
    record += struct.pack("<f", 1.0)
    record += text("TMA-DISK-01", 12)
    record += text("V3.01", 6)
    assert len(record) == 222
    return record + bytes(256 - 222)


def length_change(kelvin: float) -> float:
    below = min(kelvin, GLASS_K) - START_K
    above = max(kelvin - GLASS_K, 0.0)
    # A short smooth bend instead of a sharp corner at the transition.
    bend = 4.0 * math.log1p(math.exp(-abs(kelvin - GLASS_K) / 4.0))
    return LENGTH_UM * (ALPHA_GLASS * below + ALPHA_RUBBER * above + (ALPHA_RUBBER - ALPHA_GLASS) * bend * 0.5)


def channels():
    rng = random.Random(1998)
    temperature, length = [], []
    for n in range(SAMPLES):
        kelvin = START_K + RATE_K_PER_S * n + rng.gauss(0.0, 0.05)
        temperature.append(int(round(kelvin / KELVIN_PER_COUNT)))
        change = length_change(kelvin) + rng.gauss(0.0, 0.15)
        length.append(int(round(change / RESOLUTION_UM)))
    return temperature, length


def main():
    temperature, length = channels()
    with open(os.path.join(HERE, "SAMPLE.DM"), "wb") as f:
        f.write(header())
    with open(os.path.join(HERE, "SAMPLE.0"), "wb") as f:
        f.write(struct.pack("<%dh" % SAMPLES, *temperature))
    with open(os.path.join(HERE, "SAMPLE.1"), "wb") as f:
        f.write(struct.pack("<%dh" % SAMPLES, *length))


if __name__ == "__main__":
    main()
