#!/usr/bin/python3
"""Compile generated kerning (pair positioning) sources over DejaVuSans: Ligrex
against fontTools' feature compiler (feaLib) on the same pairs, side by side in
one run.

    bench/kerning_compile.py [build-directory] [rounds] [font]

The font is DejaVuSans unless another is given, such as a font with CFF
outlines. Cases: no rules (the fixed cost of reading and writing the font), then 100,
1,000 and 10,000 distinct pairs of 400 glyphs, each with an x-advance
adjustment, in one lookup. Before any timing, each case is compiled once by both tools and
both fonts must give exactly the generated kerning. Every round of either tool
runs as a process of its own, started and timed by the small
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
from measuring import FONTTOOLS_ROUND, glyph_names, gpos_kerning, kerning_pairs, run

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 11
fonttools_rounds = max(1, min(5, rounds))
font_path = sys.argv[3] if len(sys.argv) > 3 else "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
extension = os.path.splitext(font_path)[1]
compiler = os.path.abspath(os.path.join(build, "Ligrex"))
launcher = os.path.abspath(os.path.join(build, "bench", "run_measured"))
counts = (100, 1000, 10000)

# Kerning pairs a font has are drawn from a few hundred letters and signs,
# so that each first glyph has many second glyphs.
KERNED_GLYPHS = 400


def ligrex_source(pairs, output):
    lines = [f'#input "{font_path}"', f'#output "{output}"']
    if pairs:
        lines.append("lookup kerning {")
        # The value record names only the x-advance: x and y placement stay empty.
        lines += [f"  pos {first} {second} -> ,,{advance} ;" for first, second, advance in pairs]
        lines.append("}")
        lines.append("feature kern kern { lookup kerning ; }")
        lines.append("script latn { feature kern ; }")
    return "\n".join(lines) + "\n"


def fea_source(pairs):
    if not pairs:
        return ""
    lines = ["languagesystem latn dflt;", "lookup kerning {"]
    # A backslash keeps a glyph name from being read as a keyword; a single number after a pair of
    # glyphs adjusts the x-advance of the first.
    lines += [f"  pos \\{first} \\{second} {advance};" for first, second, advance in pairs]
    lines.append("} kerning;")
    lines.append("feature kern { lookup kerning; } kern;")
    return "\n".join(lines) + "\n"


def write_sources(name, pairs, directory):
    """Writes both sources of a case; returns the commands compiling them and the fonts they write."""
    ours_source = os.path.join(directory, f"{name}.ot")
    ours_output = os.path.join(directory, f"{name}-ligrex{extension}")
    theirs_source = os.path.join(directory, f"{name}.fea")
    theirs_output = os.path.join(directory, f"{name}-fonttools{extension}")
    with open(ours_source, "w", encoding="utf-8") as file:
        file.write(ligrex_source(pairs, ours_output))
    with open(theirs_source, "w", encoding="utf-8") as file:
        file.write(fea_source(pairs))
    return ([compiler, ours_source], ours_output,
            ["/usr/bin/python3", "-c", FONTTOOLS_ROUND, font_path, theirs_source, theirs_output], theirs_output)


def failures(name, count):
    """What the script says when either tool fails on a case."""
    return (f"Ligrex could not compile the case {name}, {count} kerning pairs in `pos` rules",
            f"fontTools could not compile the case {name}, {count} kerning pairs")


def check(cases, commands, directory):
    """Compiles every case once with both tools and checks that both fonts give exactly the generated
    kerning, or the comparison means nothing."""
    for name, count, pairs in cases:
        command, output, theirs_command, theirs_output = commands[name]
        ours_failure, theirs_failure = failures(name, count)
        run(launcher, command, directory, ours_failure)
        run(launcher, theirs_command, directory, theirs_failure)
        expected = {(first, second, advance) for first, second, advance in pairs}
        for tool, path in (("Ligrex", output), ("fontTools", theirs_output)):
            found = gpos_kerning(TTFont(path))
            if found != expected:
                missing, extra = sorted(expected - found, key=str), sorted(found - expected, key=str)
                details = []
                if missing:
                    details.append(f"{len(missing)} generated pairs missing or adjusted otherwise, "
                                   f"such as {missing[0]}")
                if extra:
                    details.append(f"{len(extra)} pairs not generated, such as {extra[0]}")
                sys.exit(f"{name}: the font written by {tool} does not give exactly the generated kerning: "
                         + "; ".join(details))


def measure(cases, directory):
    """Times every case; the rounds go round the cases, and each fontTools round follows the
    Ligrex round of its case, so that a change in the machine's load falls on all of them alike."""
    commands = {name: write_sources(name, pairs, directory) for name, _, pairs in cases}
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
    names = glyph_names(TTFont(font_path))
    cases = [("none", 0, [])]
    cases += [(f"pairs-{count}", count, kerning_pairs(names, count, KERNED_GLYPHS)) for count in counts]

    with tempfile.TemporaryDirectory() as directory:
        results = measure(cases, directory)

    print(f"font: {os.path.basename(font_path)}, {len(names)} usable glyph names; "
          f"medians of {rounds} Ligrex rounds and {fonttools_rounds} fontTools rounds")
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
    print("Goal: at least 30x at 10,000 pairs, whole processes.")

    def growth(small, large, key):
        small_time = results[f"pairs-{small}"][key] - results["none"][key]
        large_time = results[f"pairs-{large}"][key] - results["none"][key]
        return f"{large_time / small_time:5.1f}" if small_time > 0 else "  n/a"

    def per_pair(small, large, key):
        return (results[f"pairs-{large}"][key] - results[f"pairs-{small}"][key]) / (large - small) * 1e6

    print("Goal: Ligrex's time beyond the fixed cost growing no faster than the number of pairs, "
          "(t10000 - t0) / (t1000 - t0) no more than 10.")
    for key, label in (("ours", "wall"), ("ours_cpu", "CPU")):
        print(f"Ligrex fixed cost ({label}): {results['none'][key] * 1000:.2f} ms with no rules (t0)")
        for small, large in zip(counts, counts[1:]):
            print(f"Ligrex ({label:4}): (t{large} - t0) / (t{small} - t0) = {growth(small, large, key)} "
                  f"(linear: {large // small}); {per_pair(small, large, key):5.2f} us per pair "
                  f"from {small:,} to {large:,}")


if __name__ == "__main__":
    main()
