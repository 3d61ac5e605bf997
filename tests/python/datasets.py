"""Data sets that look recorded: a temperature programme of heating, holds and
cooling legs, noise on both channels, a slow drift of the length, written as a
.DM header and the channel files .0 and .1 of 16-bit counts."""
import math
import os
import random
import struct

KELVIN_PER_COUNT = 0.08
RESOLUTION_UM = {1: 0.1, 2: 0.002}  # micrometres per count, by TMAmode


def _text(value, width):
    data = value.encode("ascii")
    assert len(data) <= width
    return data.ljust(width, b" ")


def header(samples, mode=1, sampling_tenths=10, initial_length_um=5000, name="RUN"):
    ints = [0, 0, 0, mode, 5, 2, 0, 0, initial_length_um, sampling_tenths, 3, 5, 0, 4731, 10, 0,
            samples]
    record = struct.pack("<17h", *ints)
    record += _text("TMA", 6) + _text(name[:20], 20) + struct.pack("<f", 5.0)
    record += _text("Quartz", 16) + _text("N2 50ml/min", 16) + struct.pack("<ff", 5.0, 1.0)
    record += _text("26-11-03", 8) + _text("14:32:05", 8) + struct.pack("<ff", 250.0, 0.0)
    record += _text("Lab Tech", 16) + _text(name[:8] + ".DM", 12) + _text("BLANK.DM", 12)
    record += _text("QUARTZ", 12) + _text("glass transition", 20) + struct.pack("<f", 1.0)
    record += _text("TMA-DISK-01", 12) + _text("V3.01", 6)
    return record + bytes(256 - len(record))


def programme(samples, sampling_s, seed, rate_k_per_min):
    """Kelvin at each sample: heat, hold, cool at half the rate, heat again."""
    rng = random.Random(seed)
    rate = rate_k_per_min / 60
    legs = [(rate, 0.45), (0.0, 0.1), (-rate / 2, 0.15), (rate, 0.3)]
    kelvin, out = 298.15, []
    for rate, share in legs:
        for _ in range(max(1, int(samples * share))):
            kelvin += rate * sampling_s
            out.append(kelvin + rng.gauss(0.0, 0.06))
    return (out + [kelvin] * samples)[:samples]


def length_um(kelvin, drift):
    glass = 380.0
    below = (min(kelvin, glass) - 298.15) * 70e-6
    above = max(kelvin - glass, 0.0) * 200e-6
    bend = 4.0 * math.log1p(math.exp(-abs(kelvin - glass) / 4.0)) * 65e-6
    return 5000.0 * (below + above + bend) + drift


def counts(samples, mode, sampling_s, seed, rate_k_per_min):
    rng = random.Random(seed + 1)
    resolution = RESOLUTION_UM.get(mode, 0.1)
    temperature, length = [], []
    for n, kelvin in enumerate(programme(samples, sampling_s, seed, rate_k_per_min)):
        change = length_um(kelvin, 0.002 * n * sampling_s) + rng.gauss(0.0, 0.15)
        temperature.append(max(-32768, min(32767, round(kelvin / KELVIN_PER_COUNT))))
        length.append(max(-32768, min(32767, round(change / resolution))))
    return temperature, length


def write(directory, name, samples=2000, mode=1, sampling_tenths=10, initial_length_um=5000,
          seed=1, channel_samples=None, rate_k_per_min=5.0):
    """Writes NAME.DM, NAME.0 and NAME.1; returns the header's path.

    channel_samples, when given, cuts both channel files to that many records."""
    os.makedirs(directory, exist_ok=True)
    temperature, length = counts(samples, mode, sampling_tenths / 10, seed, rate_k_per_min)
    kept = samples if channel_samples is None else channel_samples
    base = os.path.join(directory, name)
    with open(base + ".DM", "wb") as f:
        f.write(header(samples, mode, sampling_tenths, initial_length_um, name))
    with open(base + ".0", "wb") as f:
        f.write(struct.pack("<%dh" % kept, *temperature[:kept]))
    with open(base + ".1", "wb") as f:
        f.write(struct.pack("<%dh" % kept, *length[:kept]))
    return base + ".DM"
