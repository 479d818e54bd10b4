#!/usr/bin/env python3
"""Writes the example callers log of our sample board (deterministic, CRLF line ends)."""
import random

rng = random.Random(808)
NAMES = ["ALICE MORROW", "BOB KETTLE", "CHARLIE DUNN", "DORIS PEAK", "EDGAR VOSS",
         "FAYE LINDQVIST", "GUS HOLLOWAY", "HARRIET OKAFOR", "IVAN PETROVSKY",
         "JUNE TANAKA", "KURT BLANKENSHIP", "LENA MARCH", "SYSOP", "MAXIMILIAN CORNWALLIS"]
SPEEDS = [2400, 2400, 9600, 14400, 14400, 28800, 1200, 300]
FILES = ["QWKPACK.ZIP", "DOOM2FAQ.TXT", "PKZ204G.EXE", "NODELIST.A42", "ANSIART.ZIP"]
DOORS = ["LORD", "TRADEWARS", "BRE", "USURPER"]

out = []
out.append("SpitFire v3.30 Callers Log".ljust(48) + "03-14-94 23:59:58")
caller = 1201
hour, minute = 8, 5
for day in (14, 15, 16):
    for visit in range(14):
        date = "03-%02d-94" % day
        name = rng.choice(NAMES)
        speed = "Local" if name == "SYSOP" else "%5d" % rng.choice(SPEEDS)
        on = "%02d:%02d:%02d" % (hour, minute, rng.randrange(60))
        out.append("-" * 70)
        out.append("Caller #%7d   Node 1" % caller)
        out.append("%s called at %s on %s - connected at  %5s bps" % (name, on, date, speed))
        activity = False
        for _ in range(rng.choice([0, 0, 1, 2, 3])):
            activity = True
            kind = rng.choice(["Download", "Upload", "Exec"])
            if kind == "Exec":
                out.append("Exec door %s" % rng.choice(DOORS))
            else:
                out.append("%s  %s" % (kind, rng.choice(FILES)))
        if not activity:
            out.append("No activity during this call")
        minute += rng.randrange(6, 40)
        hour += minute // 60
        minute %= 60
        off = "%02d:%02d:%02d" % (hour, minute, rng.randrange(60))
        out.append("%s logged off at %s" % (name, off))
        minute += rng.randrange(1, 9)
        hour += minute // 60
        minute %= 60
        caller += 1
    hour, minute = 7, 30
with open("examples/drive_c/SF/WORK/CALLERS.LOG", "wb") as log:
    log.write(("\r\n".join(out) + "\r\n").encode("cp437"))
