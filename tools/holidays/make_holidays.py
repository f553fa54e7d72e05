#!/usr/bin/env python3
"""Writes data/法定节假日.INI (GB18030, CR LF) from the npm package chinese-days.

[放假]: one key per run of consecutive days off, "first=last;name".
[上课]: one key per make-up working day, "date=weekday;name", weekday 0 = Sunday. The package
does not say which weekday a make-up day stands for; it is taken from the day off it pays back
(the k-th make-up day of a holiday pays back its k-th day in lieu), else Monday.
"""
import datetime
import json
import sys
from collections import defaultdict

FIRST_YEAR = 2020


def day(text):
    return datetime.date.fromisoformat(text)


def chinese_name(value):
    # "National Day,国庆节,3": English name, Chinese name, length of the holiday.
    return value.split(",")[1]


def sunday_based(date):
    return (date.weekday() + 1) % 7


def off_ranges(holidays):
    ranges = []
    for date in sorted(holidays):
        name = chinese_name(holidays[date])
        if ranges and ranges[-1][1] + datetime.timedelta(days=1) == date:
            ranges[-1][1] = date
            if name not in ranges[-1][2]:
                ranges[-1][2].append(name)
        else:
            ranges.append([date, date, [name]])
    return ranges


def make_up_days(workdays, in_lieu):
    paid_back = defaultdict(list)
    for date in sorted(in_lieu):
        paid_back[(date.year, in_lieu[date])].append(date)
    seen = defaultdict(int)
    days = []
    for date in sorted(workdays):
        key = (date.year, workdays[date])
        k = seen[key]
        seen[key] += 1
        lieu = paid_back[key]
        weekday = sunday_based(lieu[k]) if k < len(lieu) else 1
        days.append((date, weekday, chinese_name(workdays[date])))
    return days


def main(package_dir, out_path):
    with open(f"{package_dir}/dist/chinese-days.json", encoding="utf-8") as f:
        data = json.load(f)
    with open(f"{package_dir}/package.json", encoding="utf-8") as f:
        version = json.load(f)["version"]

    def years(table):
        return {day(k): v for k, v in table.items() if day(k).year >= FIRST_YEAR}

    holidays, workdays, in_lieu = (years(data[k]) for k in ("holidays", "workdays", "inLieuDays"))
    last_year = max(d.year for d in holidays)
    lines = [f"; 法定节假日 {FIRST_YEAR}-{last_year}，由 tools/holidays/make_holidays.py 从 chinese-days {version} 生成",
             "[放假]"]
    for first, last, names in off_ranges(holidays):
        lines.append(f"{first}={last};{'、'.join(names)}")
    lines.append("[上课]")
    for date, weekday, name in make_up_days(workdays, in_lieu):
        lines.append(f"{date}={weekday};{name}")
    with open(out_path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("gb18030"))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_holidays.py CHINESE_DAYS_DIR OUT.INI")
    main(sys.argv[1], sys.argv[2])
