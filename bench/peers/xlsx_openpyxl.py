#!/usr/bin/env python3
"""The XLSX benchmark's peer: the same workbook written by openpyxl.

    xlsx_openpyxl.py CELLS.json OUT.xlsx

CELLS.json holds the Data and Metadata cells (bench/peers/xlsx_cells.py
dump); this writes them with openpyxl in its fastest mode (write_only, rows
streamed) with the same scatter chart of column E against column C, as a
Python user would write the workbook. Needs openpyxl.
"""
import json
import sys

import openpyxl
from openpyxl.chart import Reference, ScatterChart, Series


def main():
    cells = json.load(open(sys.argv[1]))
    book = openpyxl.Workbook(write_only=True)
    data = book.create_sheet("Data")
    data.freeze_panes = "A2"
    rows = cells["Data"]
    for row in rows:
        data.append(row)
    if len(rows) > 1:
        chart = ScatterChart()
        chart.title = "Length change against temperature"
        chart.x_axis.title = "temperature (K)"
        chart.y_axis.title = "length change (\u00b5m)"
        chart.legend = None
        x = Reference(data, min_col=3, min_row=2, max_row=len(rows))
        y = Reference(data, min_col=5, min_row=2, max_row=len(rows))
        chart.series.append(Series(y, x))
        chart.width, chart.height = 30, 15
        data.add_chart(chart, "H2")
    metadata = book.create_sheet("Metadata")
    for row in cells["Metadata"]:
        metadata.append(row)
    book.save(sys.argv[2])


main()
