#!/usr/bin/python3
"""Prints what a real reader (openpyxl) finds in an .xlsx file, as one JSON object (or writes it
whole to OUTPUT, through a rename, when a second argument names one; a failure then writes
{"error": ...} there):
{"sheets": [{"name", "freeze", "widths": {"A": 12.0, ...}, "header_bold": [...],
             "rows": [[{"type", "value", "format"}, ...], ...],
             "charts": [{"kind": "barChart", "title", "anchor": "D2",
                         "series": [{"name", "categories", "values"}, ...]}, ...]}]}
A cell's type is the Python type openpyxl gives it (int, float, str, datetime, NoneType); its value
is that value as text (repr for floats, ISO form for dates)."""
import json
import os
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


def reference(ref):
    """The formula of a series' name, categories or values, whichever kind of reference holds it."""
    if ref is None:
        return None
    for kind in ("numRef", "strRef"):
        inner = getattr(ref, kind, None)
        if inner is not None and inner.f is not None:
            return inner.f
    return None


def title_text(title):
    if title is None or title.tx is None or title.tx.rich is None:
        return None
    return "".join(run.t for p in title.tx.rich.p for run in (p.r or []))


def chart_json(chart):
    marker = chart.anchor._from
    return {
        "kind": chart.tagname,
        "title": title_text(chart.title),
        "anchor": openpyxl.utils.get_column_letter(marker.col + 1) + str(marker.row + 1),
        "series": [{"name": reference(s.tx), "categories": reference(s.cat),
                    "values": reference(s.val)} for s in chart.series],
    }


def read(path):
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
            "charts": [chart_json(c) for c in sheet._charts],
        })
    return {"sheets": sheets}


def main(path, output=None):
    if output is None:
        json.dump(read(path), sys.stdout, ensure_ascii=False)
        return
    try:
        result = read(path)
    except Exception as failure:  # told to the waiting test, which cannot see this process end
        result = {"error": repr(failure)}
    with open(output + ".part", "w", encoding="utf-8") as out:
        json.dump(result, out, ensure_ascii=False)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main(*sys.argv[1:3])
