#!/usr/bin/python3
"""Compile generated mark attachment (mark-to-base) sources over DejaVuSans:
Ligrex against fontTools' feature compiler (feaLib) on the same anchors, side
by side in one run.

    bench/mark_compile.py [build-directory] [rounds]

Cases: no rules (the fixed cost of reading and writing the font), then 300 and
3,000 base glyphs, each giving an anchor to each of 32 combining marks of two
classes, in one lookup. Before any timing, each case is compiled once by both
tools and both fonts must give exactly the generated attachments. Every round
of either tool runs as a process of its own, started and timed by the small
bench/run_measured of the build (a process started straight from Python would
report at least Python's peak memory), so the peak memory reported (ru_maxrss)
is that process's own. Ligrex runs `rounds` times per case (default 11),
fontTools at most 5 times.
"""
import os
import statistics
import sys
import tempfile

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measuring import (FONTTOOLS_ROUND, MARK_CLASSES, MARKS, attachment_data, gdef_marks, glyph_names,
                       gpos_attachments, run)

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 11
fonttools_rounds = max(1, min(5, rounds))
font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
compiler = os.path.abspath(os.path.join(build, "Ligrex"))
launcher = os.path.abspath(os.path.join(build, "bench", "run_measured"))
counts = (300, 3000)


def expected_attachments(marks, bases):
    """Every (base, mark, base anchor x, y, mark anchor x, y) the generated data gives."""
    return {(base, mark, *anchors[kind], *mark_anchor)
            for base, anchors in bases for mark, kind, mark_anchor in marks}


def ligrex_source(data, output):
    lines = [f'#input "{font_path}"', f'#output "{output}"']
    if data:
        marks, bases = data
        lines.append(f"group @marks [{' '.join(mark for mark, _, _ in marks)}] mark ;")
        # A group per class of marks, as fontTools' source has a mark class; Ligrex finds the
        # classes of the subtable itself.
        lines += [f"group @{kind} [{' '.join(members)}] ;" for kind, members in MARK_CLASSES.items()]
        lines.append("lookup marks {")
        lines += [f"  mark {mark} <{x}, {y}> ;" for mark, _, (x, y) in marks]
        for base, anchors in bases:
            lines += [f"  base {base} @{kind} <{anchors[kind][0]}, {anchors[kind][1]}> ;" for kind in MARK_CLASSES]
        lines.append("}")
        lines.append("feature mark mark { lookup marks ; }")
        lines.append("script latn { feature mark ; }")
    return "\n".join(lines) + "\n"


def fea_source(data):
    if not data:
        return ""
    marks, bases = data
    # A backslash keeps a glyph name from being read as a keyword. Each mark has a markClass
    # statement of its own, since the marks of a class have anchors of their own.
    lines = ["languagesystem latn dflt;"]
    lines += [f"markClass \\{mark} <anchor {x} {y}> @{kind.upper()};" for mark, kind, (x, y) in marks]
    # The marks, and only they, are of class 3 (mark), as Ligrex's group of marks makes them.
    escaped_marks = " ".join("\\" + mark for mark, _, _ in marks)
    lines.append(f"table GDEF {{ GlyphClassDef , , [{escaped_marks}], ; }} GDEF;")
    lines.append("lookup marks {")
    for base, anchors in bases:
        attached = " ".join(f"<anchor {anchors[kind][0]} {anchors[kind][1]}> mark @{kind.upper()}"
                            for kind in MARK_CLASSES)
        lines.append(f"  pos base \\{base} {attached};")
    lines.append("} marks;")
    lines.append("feature mark { lookup marks; } mark;")
    return "\n".join(lines) + "\n"


def write_sources(name, data, directory):
    """Writes both sources of a case; returns the commands compiling them and the fonts they write."""
    ours_source = os.path.join(directory, f"{name}.ot")
    ours_output = os.path.join(directory, f"{name}-ligrex.ttf")
    theirs_source = os.path.join(directory, f"{name}.fea")
    theirs_output = os.path.join(directory, f"{name}-fonttools.ttf")
    with open(ours_source, "w", encoding="utf-8") as file:
        file.write(ligrex_source(data, ours_output))
    with open(theirs_source, "w", encoding="utf-8") as file:
        file.write(fea_source(data))
    return ([compiler, ours_source], ours_output,
            ["/usr/bin/python3", "-c", FONTTOOLS_ROUND, font_path, theirs_source, theirs_output], theirs_output)


def failures(name, count):
    """What the script says when either tool fails on a case."""
    return (f"Ligrex could not compile the case {name}, {count} bases with {len(MARKS)} marks "
            f"in `mark` and `base` lines",
            f"fontTools could not compile the case {name}, {count} bases with {len(MARKS)} marks")


def check_font(name, tool, path, data):
    """Ends the script if the font written by `tool` does not give exactly the generated attachments,
    or does not make the marks, and only them, marks in GDEF."""
    font = TTFont(path)
    expected = expected_attachments(*data) if data else set()
    found = gpos_attachments(font)
    if found != expected:
        missing, extra = sorted(expected - found), sorted(found - expected)
        details = []
        if missing:
            details.append(f"{len(missing)} generated attachments missing or anchored otherwise, "
                           f"such as {missing[0]}")
        if extra:
            details.append(f"{len(extra)} attachments not generated, such as {extra[0]}")
        sys.exit(f"{name}: the font written by {tool} does not give exactly the generated mark attachments "
                 "(base, mark, base anchor x, y, mark anchor x, y): " + "; ".join(details))
    if data and gdef_marks(font) != set(MARKS):
        found_marks = gdef_marks(font)
        sys.exit(f"{name}: the font written by {tool} does not give class 3 (mark) in GDEF to exactly the "
                 f"{len(MARKS)} marks: {len(set(MARKS) - found_marks)} marks of another class, "
                 f"{len(found_marks - set(MARKS))} other glyphs of class 3")


def check(cases, commands, directory):
    """Compiles every case once with both tools and checks that both fonts give exactly the generated
    attachments, or the comparison means nothing."""
    for name, count, data in cases:
        command, output, theirs_command, theirs_output = commands[name]
        ours_failure, theirs_failure = failures(name, count)
        run(launcher, command, directory, ours_failure)
        run(launcher, theirs_command, directory, theirs_failure)
        for tool, path in (("Ligrex", output), ("fontTools", theirs_output)):
            check_font(name, tool, path, data)


def measure(cases, directory):
    """Times every case; the rounds go round the cases, and each fontTools round follows the
    Ligrex round of its case, so that a change in the machine's load falls on all of them alike."""
    commands = {name: write_sources(name, data, directory) for name, _, data in cases}
    check(cases, commands, directory)
    ours = {name: [] for name in commands}
    theirs = {name: [] for name in commands}
    for round_number in range(rounds):
        for name, count, _ in cases:
            command, _, theirs_command, _ = commands[name]
            ours_failure, theirs_failure = failures(name, count)
            result, _ = run(launcher, command, directory, ours_failure)
            ours[name].append(result)
            if round_number < fonttools_rounds:
                (wall, _, peak, output), _ = run(launcher, theirs_command, directory, theirs_failure)
                theirs[name].append((wall, peak, float(output.split()[-1])))

    return {name: {
        "ours": statistics.median(wall for wall, _, _, _ in ours[name]),
        "ours_cpu": statistics.median(cpu for _, cpu, _, _ in ours[name]),
        "ours_peak": max(peak for _, _, peak, _ in ours[name]),
        "theirs": statistics.median(inner for _, _, inner in theirs[name]),
        "theirs_wall": statistics.median(wall for wall, _, _ in theirs[name]),
        "theirs_peak": max(peak for _, peak, _ in theirs[name]),
    } for name in commands}


def main():
    for program in (compiler, launcher):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} not found; build the project first")
    font = TTFont(font_path)
    names = glyph_names(font)
    cases = [("none", 0, None)]
    cases += [(f"bases-{count}", count, attachment_data(font, names, count)) for count in counts]

    with tempfile.TemporaryDirectory() as directory:
        results = measure(cases, directory)

    print(f"font: {os.path.basename(font_path)}, {len(names)} usable glyph names; {len(MARKS)} marks in "
          f"{len(MARK_CLASSES)} classes; medians of {rounds} Ligrex rounds and {fonttools_rounds} fontTools rounds")
    print(f"{'case':13} {'Ligrex ms':>10} {'(CPU ms)':>9} {'peak MiB':>9} {'fontTools ms':>13} {'(wall ms)':>10} "
          f"{'peak MiB':>9} {'speed-up':>9} {'(whole)':>8}")
    for name, *_ in cases:
        r = results[name]
        print(f"{name:13} {r['ours'] * 1000:10.2f} {r['ours_cpu'] * 1000:9.1f} {r['ours_peak'] / 1024:9.1f} "
              f"{r['theirs'] * 1000:13.1f} {r['theirs_wall'] * 1000:10.1f} {r['theirs_peak'] / 1024:9.1f} "
              f"{r['theirs'] / r['ours']:8.1f}x {r['theirs_wall'] / r['ours']:7.1f}x")
    print("Ligrex ms: wall time of the process (CPU: user + system); fontTools ms: load + compile + save timed")
    print("inside the process (wall: the whole process, interpreter start included); peak: ru_maxrss.")
    print("speed-up: fontTools inside the process / Ligrex whole process; (whole): whole process / whole process.")
    print("Goal: at least 30x at 3,000 bases, whole processes.")

    def growth(small, large, key):
        small_time = results[f"bases-{small}"][key] - results["none"][key]
        large_time = results[f"bases-{large}"][key] - results["none"][key]
        return f"{large_time / small_time:5.1f}" if small_time > 0 else "  n/a"

    def per_base(small, large, key):
        return (results[f"bases-{large}"][key] - results[f"bases-{small}"][key]) / (large - small) * 1e6

    print("Goal: Ligrex's time beyond the fixed cost growing no faster than the number of bases, "
          "(t3000 - t0) / (t300 - t0) no more than 10.")
    for key, label in (("ours", "wall"), ("ours_cpu", "CPU")):
        print(f"Ligrex fixed cost ({label}): {results['none'][key] * 1000:.2f} ms with no rules (t0)")
        for small, large in zip(counts, counts[1:]):
            print(f"Ligrex ({label:4}): (t{large} - t0) / (t{small} - t0) = {growth(small, large, key)} "
                  f"(linear: {large // small}); {per_base(small, large, key):5.2f} us per base "
                  f"({len(MARKS)} marks) from {small:,} to {large:,}")


if __name__ == "__main__":
    main()
