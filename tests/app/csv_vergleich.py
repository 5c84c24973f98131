#!/usr/bin/env python3
"""Reads the trip table's CSV as a spreadsheet would (Python's csv module) and
compares it with the rows the table shows, given as JSON: the texts of every
row and, for the figures, their values as numbers.

    csv_vergleich.py TABLE.csv SHOWN.json     exit 0 when they agree
"""
import csv
import json
import math
import sys

HEADER = ["Datum", "kmStand", "Kilometer", "kWh Geladen", "kWh/100km"]


def same_figure(a: str, b: str) -> bool:
    x, y = float(a), float(b)
    return (math.isnan(x) and math.isnan(y)) or x == y


def main() -> int:
    with open(sys.argv[1], newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    with open(sys.argv[2], encoding="utf-8") as f:
        shown = json.load(f)
    faults = []
    if not rows or rows[0] != HEADER:
        faults.append(f"header {rows[:1]}")
    data = rows[1:]
    if len(data) != len(shown):
        faults.append(f"{len(data)} rows read, {len(shown)} shown")
    for i, (read, want) in enumerate(zip(data, shown)):
        if len(read) != 5:
            faults.append(f"row {i}: {len(read)} fields {read}")
            continue
        if read[0] != want[0]:
            faults.append(f"row {i}: date {read[0]!r} != {want[0]!r}")
        for col in range(1, 5):
            if not same_figure(read[col], want[col]):
                faults.append(f"row {i} col {col}: {read[col]!r} != {want[col]!r}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
