#!/usr/bin/env python3
"""The peer of `keldran info --json`: each header read with struct and its
metadata printed as one JSON object a line, the same objects as keldran's for
the data sets of bench/recorded_data.py (ASCII texts, known units, no
warnings).

    info_json.py FILE.DM...
"""
import json
import struct
import sys

INTS = ["HeaderInt0", "HeaderInt1", "HeaderInt2", "TMAmode", "Ch0RecSCALE", "Ch1RecSCALE",
        "Ch2RecSCALE", "Ch3RecSCALE", "TMAinitialLength", "SamplingTime",
        "RecorderDerivativeTime", "HeatingCoolingRate", "HeatingCoolingRateUnit",
        "TargetTemperature", "HoldTime", "HoldTimeUnit", "MeasDataPoint"]
# (name, offset, width or "f" for a single)
REST = [("MeasMode", 34, 6), ("SampleName", 40, 20), ("SampleSize", 60, "f"),
        ("SamplePan", 64, 16), ("Atmosphere", 80, 16), ("HcRateNum", 96, "f"),
        ("SamplingInterval", 100, "f"), ("MeasuredDate", 104, 8), ("MeasuredTime", 112, 8),
        ("Ch1ExpRange", 120, "f"), ("Ch2ExpRange", 124, "f"), ("OperaterName", 128, 16),
        ("MeasFileName", 144, 12), ("BlankFileName", 156, 12), ("StandardSampleName", 168, 12),
        ("comments", 180, 20), ("TMAstandardSampleCODE", 200, "f"), ("DataDiskName", 204, 12),
        ("UsedSystemVer", 216, 6)]
RATE_UNITS = {0: "\u00b0C/min", 1: "\u00b0C/h", 2: "\u00b0C/s"}
HOLD_SECONDS = {0: 60, 1: 3600, 2: 1}


def single(value):
    """The shortest text that reads back to the same single, as a float."""
    bits = struct.pack("<f", value)
    for places in range(1, 10):
        text = "%.*g" % (places, value)
        if struct.pack("<f", float(text)) == bits:
            return float(text)
    return value


def metadata(path):
    record = open(path, "rb").read(256).ljust(256, b"\0")
    stem = path[:-3]
    ints = struct.unpack_from("<17h", record)
    header = dict(zip(INTS, ints))
    for name, offset, width in REST:
        if width == "f":
            header[name] = single(struct.unpack_from("<f", record, offset)[0])
        else:
            header[name] = record[offset:offset + width].rstrip(b" \0").decode("cp932")
    h = header
    resolution = {1: 0.1, 2: 0.002}.get(h["TMAmode"], 0.0)
    date, clock = h["MeasuredDate"], h["MeasuredTime"]
    year = int(date[0:2])
    year += 1900 if year >= 69 else 2000
    return {
        "format": "keldran-metadata",
        "format_version": 1,
        "generator": "keldran 1.0",
        "files": {"header": path, "channels": [stem + ".0", stem + ".1"], "data": None},
        "samples": h["MeasDataPoint"],
        "header": header,
        "quantities": {
            "sampling_interval_s": single(h["SamplingTime"] / 10),
            "recorder_derivative_time_s": float(2 ** (h["RecorderDerivativeTime"] + 2)),
            "initial_length_um": h["TMAinitialLength"],
            "length_resolution_um_per_count": resolution,
            "heating_rate": h["HeatingCoolingRate"],
            "heating_rate_unit": RATE_UNITS[h["HeatingCoolingRateUnit"]],
            "target_temperature_K": single(h["TargetTemperature"] / 10),
            "hold_time_s": h["HoldTime"] * HOLD_SECONDS[h["HoldTimeUnit"]],
            "sensitivity": {1: "MACRO", 2: "MICRO"}.get(h["TMAmode"]),
            "measured_at": f"{year:04d}-{date[3:5]}-{date[6:8]}T{clock}",
        },
        "warnings": [],
    }


out = sys.stdout
for path in sys.argv[1:]:
    out.write(json.dumps(metadata(path), ensure_ascii=False, separators=(",", ":")) + "\n")
