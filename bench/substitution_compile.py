#!/usr/bin/python3
"""Compile generated substitution sources over DejaVuSans: Ligrex against
fontTools' feature compiler (feaLib) on the same rules, side by side in one run.

    bench/substitution_compile.py [build-directory] [rounds]

Cases: no rules (the fixed cost of reading and writing the font), a single
rule (the fixed cost once the font has anything to compile), 500 and
5,000 single substitutions, 500 and 5,000 ligatures of two and three
components. Every round of either tool runs as a process of its own, started
and timed by the small bench/run_measured of the build (a process started
straight from Python would report at least Python's peak memory), so the peak
memory reported (ru_maxrss) is that process's own. Ligrex runs `rounds` times
per case (default 11), fontTools at most 5 times.
"""
import os
import random
import statistics
import sys
import tempfile

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measuring import FONTTOOLS_ROUND, glyph_names, ligature_rules, run

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 11
fonttools_rounds = max(1, min(5, rounds))
font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
compiler = os.path.abspath(os.path.join(build, "Ligrex"))
launcher = os.path.abspath(os.path.join(build, "bench", "run_measured"))

def single_rules(names, count):
    generator = random.Random(count)
    sources = generator.sample(names, count)
    return [([source], generator.choice(names)) for source in sources]


def ligrex_source(rules, feature, output):
    lines = [f'#input "{font_path}"', f'#output "{output}"']
    if rules:
        lines.append("lookup rules {")
        lines += [f"  sub {' '.join(left)} -> {right} ;" for left, right in rules]
        lines.append("}")
        lines.append(f"feature {feature} {feature} {{ lookup rules ; }}")
        lines.append(f"script latn {{ feature {feature} ; }}")
    return "\n".join(lines) + "\n"


def fea_source(rules, feature):
    if not rules:
        return ""
    lines = ["languagesystem latn dflt;", "lookup rules {"]
    # A backslash keeps a glyph name from being read as a keyword.
    def escaped(names):
        return " ".join("\\" + name for name in names)
    lines += [f"  sub {escaped(left)} by {escaped([right])};" for left, right in rules]
    lines.append("} rules;")
    lines.append(f"feature {feature} {{ lookup rules; }} {feature};")
    return "\n".join(lines) + "\n"


def gsub_rules(path):
    """The substitutions of every lookup of a font's GSUB, as a comparable set."""
    font = TTFont(path)
    if "GSUB" not in font or not font["GSUB"].table.LookupList:
        return set()
    found = set()
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for subtable in lookup.SubTable:
            if lookup.LookupType == 1:
                found.update(((source,), target) for source, target in subtable.mapping.items())
            elif lookup.LookupType == 4:
                for first, ligatures in subtable.ligatures.items():
                    found.update(((first, *ligature.Component), ligature.LigGlyph) for ligature in ligatures)
    return found


def write_sources(name, rules, feature, directory):
    """Writes both sources of a case; returns the commands compiling them and the fonts they write."""
    ours_source = os.path.join(directory, f"{name}.ot")
    ours_output = os.path.join(directory, f"{name}-ligrex.ttf")
    theirs_source = os.path.join(directory, f"{name}.fea")
    theirs_output = os.path.join(directory, f"{name}-fonttools.ttf")
    with open(ours_source, "w", encoding="utf-8") as file:
        file.write(ligrex_source(rules, feature, ours_output))
    with open(theirs_source, "w", encoding="utf-8") as file:
        file.write(fea_source(rules, feature))
    return ([compiler, ours_source], ours_output,
            ["/usr/bin/python3", "-c", FONTTOOLS_ROUND, font_path, theirs_source, theirs_output], theirs_output)


def measure(cases, directory):
    """Times every case; the rounds go round the cases, and each fontTools round follows the
    Ligrex round of its case, so that a change in the machine's load falls on all of them alike."""
    commands = {name: write_sources(name, rules, feature, directory) for name, _, rules, feature in cases}
    ours = {name: [] for name in commands}
    theirs = {name: [] for name in commands}
    for round_number in range(rounds):
        for name, (command, _, theirs_command, _) in commands.items():
            result, _ = run(launcher, command, directory, f"Ligrex could not compile the case {name}")
            ours[name].append(result)
            if round_number < fonttools_rounds:
                (wall, _, peak, output), _ = run(launcher, theirs_command, directory,
                                                 f"fontTools could not compile the case {name}")
                theirs[name].append((wall, peak, float(output.split()[-1])))

    # Both fonts must hold the same substitutions, or the comparison means nothing.
    for name, _, rules, _ in cases:
        expected = {(tuple(left), right) for left, right in rules}
        for tool, path in (("Ligrex", commands[name][1]), ("fontTools", commands[name][3])):
            if gsub_rules(path) != expected:
                sys.exit(f"{name}: the font written by {tool} does not hold exactly the generated rules")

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
    cases = [("none", 0, [], "salt"), ("single-1", 1, single_rules(names, 1), "salt")]
    for count in (500, 5000):
        cases.append((f"single-{count}", count, single_rules(names, count), "salt"))
    for count in (500, 5000):
        cases.append((f"ligature-{count}", count, ligature_rules(names, count), "liga"))

    with tempfile.TemporaryDirectory() as directory:
        results = measure(cases, directory)

    print(f"font: {os.path.basename(font_path)}, {len(names)} usable glyph names; "
          f"medians of {rounds} Ligrex rounds and {fonttools_rounds} fontTools rounds")
    print(f"{'case':13} {'Ligrex ms':>10} {'(CPU ms)':>9} {'peak MiB':>9} {'fontTools ms':>13} {'(wall ms)':>10} "
          f"{'peak MiB':>9} {'speed-up':>9}")
    for name, *_ in cases:
        r = results[name]
        print(f"{name:13} {r['ours'] * 1000:10.2f} {r['ours_cpu'] * 1000:9.1f} {r['ours_peak'] / 1024:9.1f} "
              f"{r['theirs'] * 1000:13.1f} {r['theirs_wall'] * 1000:10.1f} {r['theirs_peak'] / 1024:9.1f} "
              f"{r['theirs'] / r['ours']:8.1f}x")
    print("Ligrex ms: wall time of the process (CPU: user + system); fontTools ms: load + compile + save timed")
    print("inside the process (wall: the whole process, interpreter start included); peak: ru_maxrss.")
    print("speed-up: fontTools inside the process / Ligrex whole process. Goal: at least 20x at 5,000 rules.")

    def growth(kind, key):
        small = results[f"{kind}-500"][key] - results["none"][key]
        large = results[f"{kind}-5000"][key] - results["none"][key]
        return f"{large / small:5.1f}" if small > 0 else "  n/a"

    def per_rule(kind, key):
        return (results[f"{kind}-5000"][key] - results[f"{kind}-500"][key]) / 4500 * 1e6

    for key, label in (("ours", "wall"), ("ours_cpu", "CPU")):
        print(f"Ligrex fixed cost ({label}): {results['none'][key] * 1000:.2f} ms with no rules (t0), "
              f"{results['single-1'][key] * 1000:.2f} ms with one rule")
        for kind in ("single", "ligature"):
            print(f"Ligrex {kind:8} ({label:4}): (t5000 - t0) / (t500 - t0) = {growth(kind, key)} (linear: 10); "
                  f"{per_rule(kind, key):5.1f} us per rule from 500 to 5,000")

if __name__ == "__main__":
    main()
