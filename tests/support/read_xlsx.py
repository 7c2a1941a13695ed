#!/usr/bin/python3
"""Prints what a real reader (openpyxl) finds in an .xlsx file, as one JSON object:
{"sheets": [{"name", "freeze", "widths": {"A": 12.0, ...}, "header_bold": [...],
             "rows": [[{"type", "value", "format"}, ...], ...]}]}
A cell's type is the Python type openpyxl gives it (int, float, str, datetime, NoneType); its value
is that value as text (repr for floats, ISO form for dates)."""
import json
import sys

import openpyxl


def cell_json(cell):
    value = cell.value
    if isinstance(value, float):
        text = repr(value)
    elif hasattr(value, "isoformat"):
        text = value.isoformat()
    elif value is None:
        text = None
    else:
        text = str(value)
    return {"type": type(value).__name__, "value": text, "format": cell.number_format}


def main(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        rows = [[cell_json(c) for c in row] for row in sheet.iter_rows()]
        header = next(sheet.iter_rows(max_row=1), [])
        sheets.append({
            "name": sheet.title,
            "freeze": sheet.freeze_panes,
            "widths": {k: d.width for k, d in sheet.column_dimensions.items()},
            "header_bold": [bool(c.font and c.font.b) for c in header],
            "rows": rows,
        })
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
