"""Reference texts of numbers and times written by format records.

Input (JSON file named by the first argument): {"tz": "<TZ>", "cases": [...]}
with cases of three kinds:
  {"kind": "number", "value": x, "nfmt": [digits, format, attributes], "intl": {...}}
  {"kind": "time", "when": W, "tfmt": [date, time, zone, structure], "now": unix, "intl": {...}}
  {"kind": "formatter", "when": W, "dt": {...}, "now": unix, "intl": {...}}
W is {"unix": s, "hundredths": h, "zone": minutes east, "dst": bool} for a
date and time, {"date": [y, m, d]} for a date alone, {"time": [h, m, s, hh]}
for a time alone. "intl" holds flags, am, pm, currency, thousand, decimal,
date, time, yesterday, today, tomorrow. Output: a JSON list of the texts.
"""
import datetime
import json
import os
import sys
import time

MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]


def number(value, nfmt, intl):
    digits, fmt, attrs = nfmt
    digits = min(digits, 15)
    if attrs & 0x04:
        value = value * 100
    mag = abs(value)
    punct = bool(attrs & 0x01)
    if fmt in (1, 3):
        text = format(mag, ",.%df" % digits if punct else ".%df" % digits)
    elif fmt == 2:
        text = format(mag, ".%dE" % digits)
    else:
        text = format(mag, ".15g")
        if punct and "e" not in text:
            whole, _, frac = text.partition(".")
            text = format(int(whole), ",") + ("." + frac if frac else "")
    text = text.replace("e", "E")
    if (attrs & 0x08) and fmt in (1, 3) and "." in text:
        text = text.rstrip("0").rstrip(".")
    negative = value < 0 and any(c in "123456789" for c in text.split("E")[0])
    whole, _, rest = text.partition(".")
    exponent = ""
    if "E" in whole:
        whole, exponent = whole.split("E")[0], "E" + whole.split("E")[1]
    if "E" in rest:
        rest, exponent = rest.split("E")[0], "E" + rest.split("E")[1]
    whole = whole.replace(",", intl["thousand"])
    if not (intl["flags"] & 0x04) and whole == "0" and rest:
        whole = ""
    text = whole + (intl["decimal"] + rest if rest else "") + exponent
    if fmt == 3:
        space = " " if intl["flags"] & 0x02 else ""
        text = text + space + intl["currency"] if intl["flags"] & 0x01 else intl["currency"] + space + text
    if attrs & 0x04:
        text += "%"
    if negative:
        text = "(" + text + ")" if attrs & 0x02 else "-" + text
    return text


class Shown:
    def __init__(self, when, zone_rule):
        self.zone = ""
        self.date_only = "date" in when
        self.time_only = "time" in when
        if self.date_only:
            self.dt = datetime.datetime(*when["date"])
            self.hundredths = 0
            return
        if self.time_only:
            h, m, s, hh = when["time"]
            self.dt = datetime.datetime(1970, 1, 1, h, m, s)
            self.hundredths = hh
            return
        self.hundredths = when["hundredths"]
        own = when["zone"] + (60 if when["dst"] else 0)
        local = time.localtime(when["unix"]).tm_gmtoff // 60
        keep_own = zone_rule == 2 or (zone_rule == 1 and own != local)
        if keep_own:
            offset = own
            sign = "-" if offset < 0 else "+"
            self.zone = " %s%02d:%02d" % (sign, abs(offset) // 60, abs(offset) % 60)
        else:
            offset = local
        self.dt = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=when["unix"] + offset * 60)


def today(now):
    t = time.localtime(now)
    return datetime.date(t.tm_year, t.tm_mon, t.tm_mday)


def relative(intl, d, now):
    days = (d.date() - today(now)).days
    return {-1: intl["yesterday"], 0: intl["today"], 1: intl["tomorrow"]}.get(days, "")


def order(intl):
    if intl["flags"] & 0x80:
        return "YMD"
    if intl["flags"] & 0x40:
        return "DMY"
    return "MDY"


def join(parts, first, second):
    out = ""
    for i, p in enumerate(parts):
        out += ("" if i == 0 else first if i == 1 else second) + p
    return out


def clock(intl, dt, hundredths, parts, show_hundredths, sep):
    day24 = intl["flags"] & 0x08
    hour = dt.hour if day24 else (dt.hour % 12 or 12)
    text = "%02d" % hour
    if parts >= 2:
        text += sep + "%02d" % dt.minute
    if parts >= 3:
        text += sep + "%02d" % dt.second
    if show_hundredths:
        text += intl["decimal"] + "%02d" % hundredths
    if day24:
        return text
    half = intl["am"] if dt.hour < 12 else intl["pm"]
    return half + " " + text if intl["flags"] & 0x200 else text + " " + half


def by_record(intl, tfmt, when, now):
    date_form, time_form, zone_rule, structure = tfmt
    s = Shown(when, zone_rule)
    parts_n = {2: 1, 1: 2}.get(time_form, 3)
    clock_text = clock(intl, s.dt, 0, parts_n, False, intl["time"])
    if s.time_only:
        return clock_text
    four = date_form >= 4 or bool(intl["flags"] & 0x100)
    kind = {4: 0, 5: 1, 6: 3}.get(date_form, date_form)
    wanted = "YMD"
    if kind == 2 or (kind == 1 and s.dt.year == today(now).year):
        wanted = "MD"
    if kind == 3:
        wanted = "YM"
    parts = []
    for p in order(intl):
        if p not in wanted:
            continue
        if p == "Y":
            parts.append("%04d" % s.dt.year if four else "%02d" % (s.dt.year % 100))
        else:
            parts.append("%02d" % (s.dt.month if p == "M" else s.dt.day))
    date = join(parts, intl["date"], intl["date"])
    if structure == 3:
        date = relative(intl, s.dt, now) or date
    if s.date_only:
        return date
    if structure == 0:
        return date + s.zone
    if structure == 1:
        return clock_text + s.zone
    return date + " " + clock_text + s.zone


def by_formatter(intl, dt, when, now):
    if dt["date_display"] == 0 and dt["time_display"] == 0:
        return by_record(intl, [0, 0, 0, 2], when, now)
    s = Shown(when, dt["zone"])
    date = ""
    if dt["date_display"] and not s.time_only:
        word = relative(intl, s.dt, now) if dt["specials"] & 0x01 else ""
        if word:
            date = word
        else:
            shows = ["", "WMDY", "YM", "WMD", "W", "M", "MD", "MDY", "D", "Y"]
            wanted = shows[dt["date_display"]] if dt["date_display"] < 10 else "MDY"
            this_year = today(now).year
            if dt["specials"] & 0x08 and s.dt.year == this_year and "Y" in wanted and wanted != "Y":
                wanted = wanted.replace("Y", "")
            if dt["year"] == 1:
                four = False
            elif dt["year"] >= 2 or dt["specials"] & 0x02:
                four = True
            elif dt["specials"] & 0x04:
                four = s.dt.year // 100 != this_year // 100
            else:
                four = bool(intl["flags"] & 0x100)
            parts = []
            for p in order(intl):
                if p not in wanted:
                    continue
                if p == "Y":
                    parts.append("%04d" % s.dt.year if four else "%02d" % (s.dt.year % 100))
                elif p == "M":
                    name = MONTHS[s.dt.month - 1]
                    parts.append({1: str(s.dt.month), 3: name[:3], 4: name}.get(dt["month"], "%02d" % s.dt.month))
                else:
                    parts.append(str(s.dt.day) if dt["day"] == 1 else "%02d" % s.dt.day)
            date = join(parts, dt["sep1"] or intl["date"], dt["sep2"] or intl["date"])
            if "W" in wanted:
                full = s.dt.strftime("%A")
                weekday = {2: full, 3: "(" + full[:3] + ")", 4: "(" + full + ")"}.get(dt["weekday"], full[:3])
                date = weekday + (dt["sep3"] or " ") + date if date else weekday
    clock_text = ""
    if dt["time_display"] and not s.date_only:
        clock_text = clock(intl, s.dt, s.hundredths, min(dt["time_display"], 3), dt["time_display"] >= 4,
                           dt["tsep"] or intl["time"])
    text = date + (" " if date and clock_text else "") + clock_text
    if text and not s.date_only and not s.time_only:
        text += s.zone
    return text


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        spec = json.load(f)
    os.environ["TZ"] = spec["tz"]
    time.tzset()
    out = []
    for case in spec["cases"]:
        if case["kind"] == "number":
            out.append(number(case["value"], case["nfmt"], case["intl"]))
        elif case["kind"] == "time":
            out.append(by_record(case["intl"], case["tfmt"], case["when"], case["now"]))
        else:
            out.append(by_formatter(case["intl"], case["dt"], case["when"], case["now"]))
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
