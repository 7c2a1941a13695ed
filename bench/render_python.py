#!/usr/bin/env python3
"""The rendering of bench_render.cpp done with python3's str.format, for comparison.

Run: python3 bench/render_python.py
"""
import datetime
import time
import timeit
from decimal import Decimal

TEMPLATE = (
    "📊 รายงานผู้ป่วยใน ประจำวัน\n"
    "{id:>4}. {hn} {name:<22}|{ward:^14}| รับ {admit:%d/%m/%Y %H:%M} เกิด {birth:%d %b %Y} "
    "ค่าใช้จ่าย {amount:>14,.2f} บาท น้ำหนัก {weight:.1f} กก. ครั้งที่ {visits:,} {note}"
)
NAMES = ["สมชาย ใจดี", "สมหญิง รักเรียน", "ประเสริฐ มั่นคง", "วิไลวรรณ ศรีสุข", "ณัฐพล แก้วกาญจนา"]
WARDS = ["อายุรกรรมชาย", "ศัลยกรรมหญิง", "กุมารเวช", "ICU"]


def make_rows():
    rows = []
    for i in range(200):
        rows.append({
            "id": i + 1,
            "hn": "HN" + str(650000 + i * 37),
            "name": NAMES[i % 5],
            "ward": WARDS[i % 4],
            "admit": datetime.datetime(2024, 1 + i % 12, 1 + i % 28, i % 24, (i * 7) % 60),
            "birth": datetime.date(1940 + i % 80, 1 + (i * 5) % 12, 1 + (i * 3) % 28),
            "amount": Decimal(str(1000 + i * 7919) + "." + str(10 + i % 90)),
            "weight": 45.0 + i * 0.37,
            "visits": 1000 + i * 131,
            "note": None if i % 3 == 0 else "นัดติดตามอาการ",
        })
    return rows


def render(template, rows):
    lines = template.splitlines()
    header = lines[0] if lines else ""
    body = "\n".join(lines[1:]).strip()
    out = []
    for row in rows:
        values = {k: ("" if v is None else v) for k, v in row.items()}
        try:
            out.append(body.format(**values))
        except Exception:
            out.append(str(values))
    return (header + "\n" if header else "") + "\n".join(out)


def main():
    rows = make_rows()
    for label, template in (("render", TEMPLATE), ("row dumps", "H\n{missing}")):
        number = 200
        best = min(timeit.repeat(lambda: render(template, rows), number=number, repeat=5,
                                 timer=time.process_time))
        print(f"python3 {label}: {best / number * 1e6:.0f} us CPU per message of 200 rows")


if __name__ == "__main__":
    main()
