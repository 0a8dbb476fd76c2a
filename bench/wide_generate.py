#!/usr/bin/python3
"""Writes the wide dummy step's input and job: N hourly rows from
1990-01-01T00:00 (one BY group, `series` S1) with a whole-number
variable `value`, and a VORNAK job of 300 events, 10 holidays and 290
level shifts spread evenly over the rows, written by EVENTDUMMY OUT=.

    /usr/bin/python3 bench/wide_generate.py N DIR   # DIR/hourly.csv, DIR/wide.job
"""
import datetime
import os
import random
import sys

HOLIDAYS = ["christmas", "newyear", "easter", "thanksgiving", "labor", "memorial",
            "usindependence", "halloween", "valentines", "mlk"]
SHIFTS = 290


def main():
    n, directory = int(sys.argv[1]), sys.argv[2]
    start = datetime.datetime(1990, 1, 1)
    rng = random.Random(39)
    with open(os.path.join(directory, "hourly.csv"), "w") as out:
        out.write("series,stamp,value\n")
        for k in range(n):
            out.write("S1,%s,%d\n" % ((start + datetime.timedelta(hours=k)).isoformat(), rng.randrange(1000)))
    lines = ["PROC VORNAK DATA=bench.hourly;", "  ID stamp INTERVAL=HOUR;", "  VAR value;", "  BY series;"]
    lines += ["  EVENTDEF %s = %s;" % (h, h) for h in HOLIDAYS]
    for s in range(SHIFTS):
        at = start + datetime.timedelta(hours=(s + 1) * n // (SHIFTS + 1))
        lines.append("  EVENTDEF ls%03d = '%s'dt / TYPE=LS AFTER=(DURATION=ALL);"
                     % (s, at.strftime("%d%b%Y:%H:%M:%S").upper()))
    lines += ["  EVENTDUMMY OUT=out.wide;", "RUN;"]
    with open(os.path.join(directory, "wide.job"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
