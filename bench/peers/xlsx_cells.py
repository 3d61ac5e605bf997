#!/usr/bin/env python3
"""The cells of a workbook, for the XLSX benchmark.

    xlsx_cells.py dump BOOK.xlsx CELLS.json   the Data and Metadata cells as JSON
    xlsx_cells.py same A.xlsx B.xlsx          exit 0 when both hold the same cells

`same` takes numbers as equal within 1e-15 of their size (libxlsxwriter
writes 16 significant digits, openpyxl 17) and everything else exactly, and
also wants a scatter chart over the same ranges in both. Needs openpyxl
(/usr/bin/python3 on Debian).
"""
import json
import math
import sys

import openpyxl


def cells(path):
    book = openpyxl.load_workbook(path)
    sheets = {name: [list(r) for r in book[name].iter_rows(values_only=True)]
              for name in ("Data", "Metadata")}
    # openpyxl quotes the sheet's name in a range, libxlsxwriter does not.
    ref = lambda f: f.replace("'Data'!", "Data!")
    charts = [(type(c).__name__, ref(c.series[0].xVal.numRef.f), ref(c.series[0].yVal.numRef.f))
              for c in book["Data"]._charts]
    return sheets, charts


def same_value(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)) and \
            not isinstance(a, bool) and not isinstance(b, bool):
        return a == b or math.isclose(a, b, rel_tol=1e-15, abs_tol=0.0)
    return a == b


def main():
    if sys.argv[1] == "dump":
        sheets, _ = cells(sys.argv[2])
        with open(sys.argv[3], "w") as out:
            json.dump(sheets, out)
        return 0
    (a, chart_a), (b, chart_b) = cells(sys.argv[2]), cells(sys.argv[3])
    if chart_a != chart_b:
        print("charts differ:", chart_a, chart_b)
        return 1
    for name in a:
        rows_a, rows_b = a[name], b[name]
        if len(rows_a) != len(rows_b):
            print(f"{name}: {len(rows_a)} rows against {len(rows_b)}")
            return 1
        for i, (ra, rb) in enumerate(zip(rows_a, rows_b)):
            width = max(len(ra), len(rb))
            ra, rb = ra + [None] * (width - len(ra)), rb + [None] * (width - len(rb))
            if not all(same_value(x, y) for x, y in zip(ra, rb)):
                print(f"{name} row {i + 1}: {ra} against {rb}")
                return 1
    return 0


sys.exit(main())
