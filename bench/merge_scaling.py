#!/usr/bin/python3
"""Writes the merge scaling run's inputs for one size N (days): a daily
series of N days from 1 January 1900 (DIR/days.csv) and two VORNAK jobs,
each with every day of the series as a timing value:

  copies.job  the days as a user event v, read through a date key u = v by
              e_add (RULE=ADD), e_mult (RULE=MULT VALUE=2) and e_add3
              (u u u, RULE=ADD VALUE=5), and through w = v v, which reaches
              v twice, by w_add (RULE=ADD) and w_mult (RULE=MULT VALUE=-3):
              date keys written one by one, and copies merged at once;
  levels.job  level shifts on every day, in time order, with VALUE=0.1 and
              VALUE=0.3 under ADD and VALUE=1.0000001 under MULT: held
              levels of fractional values.

    /usr/bin/python3 bench/merge_scaling.py N DIR
"""
import datetime
import os
import sys


def main():
    n, directory = int(sys.argv[1]), sys.argv[2]
    first = datetime.date(1900, 1, 1)
    days = [first + datetime.timedelta(days=k) for k in range(n)]
    with open(os.path.join(directory, "days.csv"), "w") as out:
        out.write("date,value\n")
        out.write("".join("%s,1\n" % day.isoformat() for day in days))
    dates = " ".join("'%s'd" % day.strftime("%d%b%Y").upper() for day in days)
    head = "PROC VORNAK DATA=bench.days;\n  ID date INTERVAL=DAY;\n"
    with open(os.path.join(directory, "copies.job"), "w") as out:
        out.write(head)
        out.write("  EVENTDEF v = %s;\n" % dates)
        out.write("  EVENTDEF u = v;\n")
        out.write("  EVENTDEF e_add = u / RULE=ADD;\n")
        out.write("  EVENTDEF e_mult = u / RULE=MULT VALUE=2;\n")
        out.write("  EVENTDEF e_add3 = u u u / RULE=ADD VALUE=5;\n")
        out.write("  EVENTDEF w = v v;\n")
        out.write("  EVENTDEF w_add = w / RULE=ADD;\n")
        out.write("  EVENTDEF w_mult = w / RULE=MULT VALUE=-3;\n")
        out.write("  EVENTDUMMY OUT=out.copies;\nRUN;\n")
    with open(os.path.join(directory, "levels.job"), "w") as out:
        out.write(head)
        out.write("  EVENTDEF ls_tenth = %s / TYPE=LS VALUE=0.1 RULE=ADD;\n" % dates)
        out.write("  EVENTDEF ls_three = %s / TYPE=LS VALUE=0.3 RULE=ADD;\n" % dates)
        out.write("  EVENTDEF ls_mult = %s / TYPE=LS VALUE=1.0000001 RULE=MULT;\n" % dates)
        out.write("  EVENTDUMMY OUT=out.levels;\nRUN;\n")


if __name__ == "__main__":
    main()
