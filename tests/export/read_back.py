#!/usr/bin/env python3
"""Reads an exported CSV or XLSX back with readers that are not ours.

    read_back.py csv FILE.csv EXPECTED [INITIAL_LENGTH]
    read_back.py xlsx FILE.xlsx EXPECTED

EXPECTED has one line per sample: the sample number, then the bits of
time_s, temperature_K and length_change_um as single-precision hex, then
temperature_C and strain as double-precision hex ("-" for an empty strain).
Prints a JSON summary for the test to check; exits 0 when every value reads
back equal, 1 otherwise, 77 when a reader is not installed. With
INITIAL_LENGTH the CSV's derived texts are checked against the texts beside
them too: temperature_C the exact decimal K - 273.15, strain the double
float(length) / INITIAL_LENGTH, time_s in fixed notation.
"""
import decimal
import json
import math
import struct
import sys

try:
    import numpy
    if sys.argv[1] == "csv":
        import pandas
    else:
        import openpyxl
except ImportError as missing:
    print(json.dumps({"missing": str(missing)}))
    sys.exit(77)

COLUMNS = ["sample", "time_s", "temperature_K", "temperature_C", "length_change_um", "strain"]


def single(bits):
    return struct.unpack("<f", struct.pack("<I", int(bits, 16)))[0]


def double(bits):
    return struct.unpack("<d", struct.pack("<Q", int(bits, 16)))[0]


def expected_rows(path):
    rows = []
    with open(path) as f:
        for line in f:
            n, t, k, lu, c, s = line.split()
            rows.append((int(n), single(t), single(k), double(c), single(lu),
                         None if s == "-" else double(s)))
    return rows


def as_single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def same(got, want, column, double_tolerance):
    if column == 0:
        return got == want
    if column in (1, 2, 4):
        # The text must read back to the very single: as a double first (no
        # reader of these knows singles), then rounded to single.
        return got is not None and as_single(float(got)) == want
    if want is None:
        return got is None or math.isnan(float(got))
    return got is not None and abs(float(got) - want) <= double_tolerance * abs(want)


def mismatches(rows, columns, double_tolerance=0.0):
    """Compares read columns (six sequences) with the expected rows."""
    bad = []
    if any(len(col) != len(rows) for col in columns):
        return ["row count %s, expected %d" % ([len(c) for c in columns], len(rows))]
    for i, want in enumerate(rows):
        got = [columns[c][i] for c in range(6)]
        wrong = [COLUMNS[c] for c in range(6) if not same(got[c], want[c], c, double_tolerance)]
        if wrong:
            bad.append("row %d %s: read %r, expected %r" % (i + 1, wrong, got, want))
        if len(bad) >= 5:
            break
    return bad


def derived_text_mismatches(path, initial_length):
    texts = pandas.read_csv(path, dtype=str, keep_default_na=False)
    bad = []
    for row in texts.itertuples(index=False):
        wrong = []
        if "e" in row.time_s or "E" in row.time_s:
            wrong.append("time_s")
        if decimal.Decimal(row.temperature_C) != decimal.Decimal(row.temperature_K) - \
                decimal.Decimal("273.15"):
            wrong.append("temperature_C")
        if initial_length > 0:
            if float(row.strain) != float(row.length_change_um) / initial_length:
                wrong.append("strain")
        elif row.strain != "":
            wrong.append("strain")
        if wrong:
            bad.append("text of sample %s %s: %r" % (row.sample, wrong, tuple(row)))
        if len(bad) >= 5:
            break
    return bad


def check_csv(path, rows, initial_length=None):
    frame = pandas.read_csv(path)
    array = numpy.genfromtxt(path, delimiter=",", names=True)
    summary = {
        "pandas_columns": list(frame.columns),
        "pandas_numeric": [bool(numpy.issubdtype(t, numpy.number)) for t in frame.dtypes],
        "numpy_names": list(array.dtype.names),
        "numpy_numeric": [bool(numpy.issubdtype(array.dtype[n], numpy.number))
                          for n in array.dtype.names],
    }
    exact = pandas.read_csv(path, float_precision="round_trip")
    # pandas' default parser reads a long double text only approximately
    # (about sixteen digits after the point); its singles, and every value of
    # the exact parsers, must be equal.
    bad = mismatches(rows, [frame[c].tolist() for c in COLUMNS], double_tolerance=1e-12)
    bad += ["round_trip " + b for b in mismatches(rows, [exact[c].tolist() for c in COLUMNS])]
    bad += ["numpy " + b for b in mismatches(rows, [array[c].tolist() for c in COLUMNS])]
    if initial_length is not None:
        bad += derived_text_mismatches(path, initial_length)
    return summary, bad


def check_xlsx(path, rows):
    book = openpyxl.load_workbook(path)
    data = book["Data"]
    cells = list(data.iter_rows(values_only=True))
    columns = [[r[c] for r in cells[1:]] for c in range(6)]
    kinds = sorted({type(v).__name__ for col in columns for v in col if v is not None})
    charts = []
    for chart in data._charts:
        def title(axis):
            rich = axis.title.tx.rich
            return "".join(run.t for p in rich.p for run in (p.r or []))
        charts.append({
            "type": type(chart).__name__,
            "x_title": title(chart.x_axis),
            "y_title": title(chart.y_axis),
            "x_ref": chart.series[0].xVal.numRef.f,
            "y_ref": chart.series[0].yVal.numRef.f,
        })
    metadata = [list(r) for r in book["Metadata"].iter_rows(values_only=True)]
    # The texts as a reader that undoes the format's _xHHHH_ escapes shows them.
    from openpyxl.utils.escape import unescape
    unescaped = {r[0]: unescape(r[1]) for r in metadata if isinstance(r[1], str)}
    summary = {
        "sheets": book.sheetnames,
        "data_header": list(cells[0]),
        "value_types": kinds,
        "charts": charts,
        "metadata": metadata,
        "metadata_unescaped": unescaped,
    }
    # The library writes doubles with 16 significant digits.
    return summary, mismatches(rows, columns, double_tolerance=1e-15)


def main():
    kind, path, expected = sys.argv[1:4]
    rows = expected_rows(expected)
    if kind == "csv":
        initial_length = int(sys.argv[4]) if len(sys.argv) > 4 else None
        summary, bad = check_csv(path, rows, initial_length)
    else:
        summary, bad = check_xlsx(path, rows)
    summary["mismatches"] = bad
    print(json.dumps(summary, default=str))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
