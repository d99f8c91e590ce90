#!/usr/bin/python3
"""Compile sources that tie many anchors to contour points of one glyph, over DejaVuSans.

    bench/contour_anchors.py [build-directory] [rounds]

Cases: no rules (the fixed cost of reading and writing the font), then 1,000, 10,000 and 20,000
anchors `<: x, y>` on the glyph `x`, each at a place of its own, so that each adds a point to the
glyph. The anchors are the component anchors of mark-to-ligature lines, 1,000 to a lookup
(`base x acutecomb <: 1, 1500> <: 2, 1500> ... ;`). fontTools has no such anchors, so only Ligrex
runs. Before any timing, each case is compiled once and fontTools must find every anchor's point
in the written glyph at the anchor's place. Every round runs as a process of its own, started
and timed by bench/run_measured of the build; `rounds` per case, default 5.
"""
import os
import statistics
import sys
import tempfile
import math

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measuring import run

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
compiler = os.path.abspath(os.path.join(build, "Ligrex"))
launcher = os.path.abspath(os.path.join(build, "bench", "run_measured"))
counts = (1000, 10000, 20000)
per_lookup = 1000


def place(k):
    """The place of anchor k: a row of points one unit apart, above the glyph."""
    return k + 1, 1500


def source(count, output):
    lines = [f'#input "{font_path}"', f'#output "{output}"']
    if count:
        lines.append("group @marks [acutecomb] mark ;")
    for first in range(0, count, per_lookup):
        anchors = " ".join("<: %d, %d>" % place(k) for k in range(first, min(count, first + per_lookup)))
        lines += [f"lookup anchors{first} {{", "  mark acutecomb <0, 0> ;", f"  base x acutecomb {anchors} ;", "}"]
    if count:
        lookups = " ".join(f"lookup anchors{first} ;" for first in range(0, count, per_lookup))
        lines += [f"feature mark mark {{ {lookups} }}", "script latn { feature mark ; }"]
    return "\n".join(lines) + "\n"


def check_font(name, path, count):
    """Ends the script unless every anchor of the written font names a point of `x` at its place."""
    font = TTFont(path)
    if not count:
        return
    coordinates = font["glyf"]["x"].getCoordinates(font["glyf"])[0]
    found = 0
    for lookup in font["GPOS"].table.LookupList.Lookup:
        for subtable in lookup.SubTable:
            subtable = getattr(subtable, "ExtSubTable", subtable)
            for attach in subtable.LigatureArray.LigatureAttach:
                for record in attach.ComponentRecord:
                    anchor = record.LigatureAnchor[0]
                    if tuple(coordinates[anchor.AnchorPoint]) != (anchor.XCoordinate, anchor.YCoordinate):
                        sys.exit(f"{name}: anchor ({anchor.XCoordinate}, {anchor.YCoordinate}) names point "
                                 f"{anchor.AnchorPoint} at {tuple(coordinates[anchor.AnchorPoint])}")
                    found += 1
    if found != count:
        sys.exit(f"{name}: {found} anchors in the written font instead of {count}")


def main():
    for program in (compiler, launcher):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} not found; build the project first")
    cases = [("none", 0)] + [(f"anchors-{count}", count) for count in counts]
    times = {}
    with tempfile.TemporaryDirectory() as directory:
        commands = {}
        for name, count in cases:
            path = os.path.join(directory, f"{name}.ot")
            output = os.path.join(directory, f"{name}.ttf")
            with open(path, "w", encoding="utf-8") as file:
                file.write(source(count, output))
            commands[name] = [compiler, path]
            run(launcher, commands[name], directory, f"Ligrex could not compile the case {name}")
            check_font(name, output, count)
        results = {name: [] for name, _ in cases}
        for _ in range(rounds):
            for name, _ in cases:
                result, _ = run(launcher, commands[name], directory, f"Ligrex could not compile the case {name}")
                results[name].append(result)
        for name, _ in cases:
            times[name] = (statistics.median(wall for wall, _, _, _ in results[name]),
                           statistics.median(cpu for _, cpu, _, _ in results[name]),
                           max(peak for _, _, peak, _ in results[name]))

    print(f"font: {os.path.basename(font_path)}; anchors tied to contour points of `x`, {per_lookup} to a lookup; "
          f"medians of {rounds} rounds")
    print(f"{'case':15} {'wall ms':>9} {'CPU ms':>9} {'peak MiB':>9}")
    for name, _ in cases:
        wall, cpu, peak = times[name]
        print(f"{name:15} {wall * 1000:9.1f} {cpu * 1000:9.1f} {peak / 1024:9.1f}")
    print("Goal: time beyond the fixed cost growing no faster than n log n in the number of anchors n.")
    base = counts[0]
    for count in counts[1:]:
        for index, label in ((0, "wall"), (1, "CPU")):
            small = times[f"anchors-{base}"][index] - times["none"][index]
            large = times[f"anchors-{count}"][index] - times["none"][index]
            bound = count * math.log(count) / (base * math.log(base))
            ratio = large / small if small > 0 else float("nan")
            print(f"({label:4}) (t{count} - t0) / (t{base} - t0) = {ratio:5.1f}; n log n gives {bound:5.1f}: "
                  f"{'met' if ratio <= bound else 'NOT met'}")


if __name__ == "__main__":
    main()
