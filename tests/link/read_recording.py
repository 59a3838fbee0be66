#!/usr/bin/env python3
"""Reads a measurement file with Python's csv module and checks its shape.

usage: read_recording.py FILE MODULE_LINE HEADER_FIELDS ROW_FIELDS ROWS

The file must hold the five header lines (module line, channel line,
"Device: ...", "Time: yyyy-MM-dd,hh:mm:ss", column line with HEADER_FIELDS
fields), then ROWS data rows of ROW_FIELDS numbers or empty cells. Time
columns (every even column of a plotter file, the first of a lock-in file)
must never go back. Exit status 0 when all holds; the reason otherwise.
"""
import csv
import math
import sys


def fail(reason):
    print(reason)
    sys.exit(1)


def main():
    path, module_line = sys.argv[1], sys.argv[2]
    header_fields, row_fields, rows_expected = (int(a) for a in sys.argv[3:6])
    with open(path, encoding="latin-1", newline="") as f:
        raw = f.read()
    if "\r" in raw or not raw.endswith("\n"):
        fail("lines must end with LF only")
    rows = list(csv.reader(raw.splitlines()))
    if len(rows) < 5:
        fail("fewer than five header lines")
    if rows[0] != [module_line]:
        fail(f"module line {rows[0]!r}")
    if not rows[2][0].startswith("Device: "):
        fail(f"device line {rows[2]!r}")
    if len(rows[3]) != 2 or not rows[3][0].startswith("Time: "):
        fail(f"time line {rows[3]!r}")
    if len(rows[4]) != header_fields:
        fail(f"column line has {len(rows[4])} fields, expected {header_fields}")
    data = rows[5:]
    if len(data) != rows_expected:
        fail(f"{len(data)} data rows, expected {rows_expected}")
    time_columns = range(0, row_fields, 2) if module_line == "Module: Plotter" else [0]
    if module_line not in ("Module: Lock In", "Module: Plotter"):
        time_columns = []
    last = {c: -math.inf for c in time_columns}
    for n, row in enumerate(data):
        if len(row) != row_fields:
            fail(f"row {n} has {len(row)} fields, expected {row_fields}")
        for cell in row:
            if cell != "":
                float(cell)
        for c in time_columns:
            if row[c] == "":
                continue
            t = float(row[c])
            if t < last[c]:
                fail(f"row {n}: time in column {c} goes back")
            last[c] = t


if __name__ == "__main__":
    main()
