#!/usr/bin/python3
"""Compile generated sources over DejaVuSans whose subtables are too large for
16-bit offsets: Ligrex against fontTools' feature compiler (feaLib) on the same
rules, side by side in one run.

    bench/large_tables.py [build-directory] [rounds] [fonttools-rounds]

Cases: no rules (the fixed cost of reading and writing the font), 50,000
kerning pairs in one lookup, the same pairs in four lookups of 12,500, 50,000
ligatures of two and three components in one lookup, and 5,000 bases with
anchors for 32 marks in one lookup. Before any timing, each case is compiled
once by both tools; both fonts must give exactly the generated rules and pass
ots-sanitize. A tool that cannot compile a case is reported in the case's row
and the other cases go on; the check of such a case is skipped. Every round of
either tool runs as a process of its own, started and timed by the small
bench/run_measured of the build, so the peak memory reported (ru_maxrss) is
that process's own. Ligrex runs `rounds` times per case (default 3), fontTools
`fonttools-rounds` times (default 1): it takes seconds to tens of seconds a case.
"""
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = max(1, int(sys.argv[2])) if len(sys.argv) > 2 else 3
fonttools_rounds = max(1, int(sys.argv[3])) if len(sys.argv) > 3 else 1
font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
compiler = os.path.abspath(os.path.join(build, "Ligrex"))
launcher = os.path.abspath(os.path.join(build, "bench", "run_measured"))

PAIRS = 50000
PAIR_LOOKUPS = 4
LIGATURES = 50000
BASES = 5000
# The goals: speed-up over fontTools (whole processes) on the pairs in one lookup and on the
# ligatures, and Ligrex's peak memory on every case.
SPEED_UP_GOAL = 50
SPEED_UP_CASES = (f"pairs-{PAIRS}", f"ligatures-{LIGATURES}")
PEAK_GOAL_MIB = 64

# Loads the font, drops its layout tables, compiles the feature file and saves;
# prints the time of all of that, measured inside the process.
FONTTOOLS_ROUND = r"""
import sys, time
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
start = time.perf_counter()
font = TTFont(sys.argv[1])
for tag in ("GSUB", "GPOS", "GDEF"):
    if tag in font:
        del font[tag]
with open(sys.argv[2], encoding="utf-8") as source:
    addOpenTypeFeaturesFromString(font, source.read(), filename=sys.argv[2])
font.save(sys.argv[3])
print(time.perf_counter() - start)
"""

# Glyph names usable as plain identifiers in both languages.
IDENTIFIER = re.compile(r"[A-Za-z_.][A-Za-z0-9_.]*\Z")
RESERVED = {"sub", "pos", "lookup", "feature", "script", "required", "language", "by", "from", "ignore",
            "include", "languagesystem", "table", "anchor", "mark", "markClass", "enum", "NULL"}

# Kerning pairs a font has are drawn from its letters and signs, so that each first glyph has many
# second glyphs: 50,000 pairs among 1,000 glyphs give a first glyph 50 seconds on average.
KERNED_GLYPHS = 1000

# 32 combining marks of DejaVuSans in two classes, as a Latin font groups
# them: marks above the base and marks below it.
MARK_CLASSES = {
    "above": ["gravecomb", "acutecomb", "uni0302", "tildecomb", "uni0304", "uni0306", "uni0307", "uni0308",
              "hookabovecomb", "uni030A", "uni030B", "uni030C", "uni030F", "uni0311", "uni0313", "uni0314"],
    "below": ["dotbelowcomb", "uni0316", "uni0317", "uni0324", "uni0325", "uni0326", "uni0327", "uni0328",
              "uni0329", "uni032D", "uni032E", "uni032F", "uni0330", "uni0331", "uni0332", "uni0333"],
}
MARKS = [mark for marks in MARK_CLASSES.values() for mark in marks]


def glyph_names(font):
    return [name for name in font.getGlyphOrder() if IDENTIFIER.match(name) and name not in RESERVED]


def kerning_pairs(names, count):
    """`count` distinct (first, second, x-advance) triples among KERNED_GLYPHS glyphs, the same on every run."""
    generator = random.Random(count)
    kerned = random.Random(0).sample(names, KERNED_GLYPHS)
    seen, pairs = set(), []
    while len(pairs) < count:
        pair = (generator.choice(kerned), generator.choice(kerned))
        if pair in seen:
            continue
        seen.add(pair)
        pairs.append((*pair, generator.randint(-120, -10)))
    return pairs


def ligature_rules(names, count):
    """`count` ligatures of two and three components (alternately), with distinct components, the same on
    every run."""
    generator = random.Random(count + 1)
    seen, rules = set(), []
    while len(rules) < count:
        components = tuple(generator.choice(names) for _ in range(2 + len(rules) % 2))
        if components in seen:
            continue
        seen.add(components)
        rules.append((list(components), generator.choice(names)))
    return rules


def bounds(font, name):
    """A glyph's box (xMin, yMin, xMax, yMax) as the font records it; a glyph without outlines gets a
    flat box on the baseline across its advance."""
    glyph = font["glyf"][name]
    if glyph.numberOfContours == 0:
        return 0, 0, font["hmtx"][name][0], 0
    return glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax


def anchor(kind, box, base):
    """Where a mark of a class attaches, from the box of the base glyph or of the mark: a mark above
    hangs from its foot over the top of the base, a mark below from its top under the foot of the base."""
    x_min, y_min, x_max, y_max = box
    centre = (x_min + x_max) // 2
    if kind == "above":
        return (centre, y_max + 100) if base else (centre, y_min - 50)
    return (centre, y_min - 100) if base else (centre, y_max + 50)


def attachment_data(font, names, count):
    """The marks with their anchors, as (mark, class, anchor), and `count` distinct bases with one
    anchor per class, as (base, {class: anchor}); the same on every run."""
    marks = [(mark, kind, anchor(kind, bounds(font, mark), False))
             for kind, members in MARK_CLASSES.items() for mark in members]
    candidates = [name for name in names if name not in MARKS]
    bases = [(base, {kind: anchor(kind, bounds(font, base), True) for kind in MARK_CLASSES})
             for base in random.Random(count).sample(candidates, count)]
    return marks, bases


def make_cases(font, names):
    """The cases as (name, kind, data, description): kind "pairs" has a list of lookups, each a list
    of (first, second, x-advance); "ligatures" a list of (components, ligature); "marks" the marks and
    the bases."""
    pairs = kerning_pairs(names, PAIRS)
    size = PAIRS // PAIR_LOOKUPS
    return [
        ("none", "none", None, "no rules"),
        (f"pairs-{PAIRS}", "pairs", [pairs], f"{PAIRS} kerning pairs in one lookup"),
        (f"pairs-{PAIR_LOOKUPS}x{size}", "pairs",
         [pairs[start:start + size] for start in range(0, PAIRS, size)],
         f"{PAIRS} kerning pairs in {PAIR_LOOKUPS} lookups"),
        (f"ligatures-{LIGATURES}", "ligatures", ligature_rules(names, LIGATURES),
         f"{LIGATURES} ligatures in one lookup"),
        (f"marks-{BASES}x{len(MARKS)}", "marks", attachment_data(font, names, BASES),
         f"{BASES} bases with {len(MARKS)} marks in one lookup"),
    ]


def ligrex_source(kind, data, output):
    lines = [f'#input "{font_path}"', f'#output "{output}"']
    if kind == "pairs":
        names = [f"kerning{number}" for number in range(1, len(data) + 1)]
        for name, pairs in zip(names, data):
            lines.append(f"lookup {name} {{")
            # The value record names only the x-advance: x and y placement stay empty.
            lines += [f"  pos {first} {second} -> ,,{advance} ;" for first, second, advance in pairs]
            lines.append("}")
        lines.append(f"feature kern kern {{ {' '.join(f'lookup {name} ;' for name in names)} }}")
        lines.append("script latn { feature kern ; }")
    elif kind == "ligatures":
        lines.append("lookup ligatures {")
        lines += [f"  sub {' '.join(components)} -> {ligature} ;" for components, ligature in data]
        lines.append("}")
        lines.append("feature liga liga { lookup ligatures ; }")
        lines.append("script latn { feature liga ; }")
    elif kind == "marks":
        marks, bases = data
        lines.append(f"group @marks [{' '.join(mark for mark, _, _ in marks)}] mark ;")
        # A group per class of marks, as fontTools' source has a mark class; Ligrex finds the
        # classes of the subtable itself.
        lines += [f"group @{mark_class} [{' '.join(members)}] ;" for mark_class, members in MARK_CLASSES.items()]
        lines.append("lookup marks {")
        lines += [f"  mark {mark} <{x}, {y}> ;" for mark, _, (x, y) in marks]
        for base, anchors in bases:
            lines += [f"  base {base} @{mark_class} <{anchors[mark_class][0]}, {anchors[mark_class][1]}> ;"
                      for mark_class in MARK_CLASSES]
        lines.append("}")
        lines.append("feature mark mark { lookup marks ; }")
        lines.append("script latn { feature mark ; }")
    return "\n".join(lines) + "\n"


def escaped(name):
    """A backslash keeps a glyph name from being read as a keyword."""
    return "\\" + name


def fea_source(kind, data):
    if kind == "none":
        return ""
    lines = ["languagesystem latn dflt;"]
    if kind == "pairs":
        names = [f"kerning{number}" for number in range(1, len(data) + 1)]
        for name, pairs in zip(names, data):
            lines.append(f"lookup {name} {{")
            # A single number after a pair of glyphs adjusts the x-advance of the first.
            lines += [f"  pos {escaped(first)} {escaped(second)} {advance};" for first, second, advance in pairs]
            lines.append(f"}} {name};")
        lines.append(f"feature kern {{ {' '.join(f'lookup {name};' for name in names)} }} kern;")
    elif kind == "ligatures":
        lines.append("lookup ligatures {")
        lines += [f"  sub {' '.join(escaped(component) for component in components)} by {escaped(ligature)};"
                  for components, ligature in data]
        lines.append("} ligatures;")
        lines.append("feature liga { lookup ligatures; } liga;")
    elif kind == "marks":
        marks, bases = data
        # Each mark has a markClass statement of its own, since the marks of a class have anchors of
        # their own.
        lines += [f"markClass {escaped(mark)} <anchor {x} {y}> @{mark_class.upper()};"
                  for mark, mark_class, (x, y) in marks]
        # The marks, and only they, are of class 3 (mark), as Ligrex's group of marks makes them.
        escaped_marks = " ".join(escaped(mark) for mark, _, _ in marks)
        lines.append(f"table GDEF {{ GlyphClassDef , , [{escaped_marks}], ; }} GDEF;")
        lines.append("lookup marks {")
        for base, anchors in bases:
            attached = " ".join(f"<anchor {anchors[mark_class][0]} {anchors[mark_class][1]}> mark @{mark_class.upper()}"
                                for mark_class in MARK_CLASSES)
            lines.append(f"  pos base {escaped(base)} {attached};")
        lines.append("} marks;")
        lines.append("feature mark { lookup marks; } mark;")
    return "\n".join(lines) + "\n"


def run(arguments, directory):
    """Runs a process through run_measured. Returns its wall and CPU times, its peak memory in KiB and
    its output, and None; or, if the process fails, None and what it says last with its exit status."""
    report = os.path.join(directory, "report")
    if os.path.exists(report):
        os.remove(report)
    result = subprocess.run([launcher, report, *arguments], cwd=directory, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        # The paths of the temporary directory say nothing; the names of the files are enough.
        lines = [line.replace(directory + os.sep, "") for line in result.stdout.splitlines() if line.strip()]
        return None, (lines[-1].strip() if lines else "no output", result.returncode)
    with open(report, encoding="utf-8") as file:
        wall, cpu, peak = file.read().split()
    return (float(wall), float(cpu), int(peak), result.stdout), None


def adjustment(first_value, second_value):
    """The x-advance a pair record gives its first glyph; anything else the record adjusts makes it a
    description instead, which matches no generated pair."""
    fields = {}
    for glyph, value_record in (("first", first_value), ("second", second_value)):
        if value_record:
            fields.update({f"{glyph} {name}": value for name, value in vars(value_record).items() if value})
    if set(fields) <= {"first XAdvance"}:
        return fields.get("first XAdvance", 0)
    return tuple(sorted(fields.items()))


def subtables(lookup, kind, extension):
    """The subtables of a lookup that are of type `kind`, within extension subtables too, in order."""
    for subtable in lookup.SubTable:
        if lookup.LookupType == extension:
            if subtable.ExtensionLookupType == kind:
                yield subtable.ExtSubTable
        elif lookup.LookupType == kind:
            yield subtable


def lookups(font, tag):
    if tag not in font or not font[tag].table.LookupList:
        return []
    return font[tag].table.LookupList.Lookup


def gpos_kerning(font):
    """The kerning of every pair positioning lookup of a font's GPOS, as a set of (first, second,
    adjustment). The subtables of a lookup are read in order, the first one that covers a pair
    deciding it, as a shaper reads them; pairs whose adjustment is nothing are left out."""
    glyphs = font.getGlyphOrder()
    found = set()
    for lookup in lookups(font, "GPOS"):
        decided, decided_firsts = set(), set()
        for subtable in subtables(lookup, 2, 9):
            if subtable.Format == 1:
                # One list of (second glyph, values) records per covered first glyph.
                for first, pair_set in zip(subtable.Coverage.glyphs, subtable.PairSet):
                    if first in decided_firsts:
                        continue
                    for record in pair_set.PairValueRecord:
                        if (first, record.SecondGlyph) in decided:
                            continue
                        decided.add((first, record.SecondGlyph))
                        value = adjustment(getattr(record, "Value1", None), getattr(record, "Value2", None))
                        if value:
                            found.add((first, record.SecondGlyph, value))
            elif subtable.Format == 2:
                # A matrix of classes: a covered first glyph takes its row, and every glyph matches
                # as a second one, those in no class of the second class definition as class 0.
                first_classes = subtable.ClassDef1.classDefs if subtable.ClassDef1 else {}
                second_classes = subtable.ClassDef2.classDefs if subtable.ClassDef2 else {}
                members = {}
                for glyph in glyphs:
                    members.setdefault(second_classes.get(glyph, 0), []).append(glyph)
                for first in subtable.Coverage.glyphs:
                    if first in decided_firsts:
                        continue
                    decided_firsts.add(first)
                    row = subtable.Class1Record[first_classes.get(first, 0)].Class2Record
                    for second_class, record in enumerate(row):
                        value = adjustment(getattr(record, "Value1", None), getattr(record, "Value2", None))
                        if not value:
                            continue
                        found.update((first, second, value) for second in members.get(second_class, [])
                                     if (first, second) not in decided)
    return found


def gsub_ligatures(font):
    """The ligatures of every ligature substitution lookup of a font's GSUB, as a set of (components,
    ligature). The subtables of a lookup are read in order, the first one that has a ligature of a
    sequence of components deciding it."""
    found = set()
    for lookup in lookups(font, "GSUB"):
        decided = set()
        for subtable in subtables(lookup, 4, 7):
            for first, ligatures in subtable.ligatures.items():
                for ligature in ligatures:
                    components = (first, *ligature.Component)
                    if components not in decided:
                        decided.add(components)
                        found.add((components, ligature.LigGlyph))
    return found


def gpos_attachments(font):
    """The mark-to-base attachments of every lookup of a font's GPOS, as a set of (base, mark, base
    anchor x, y, mark anchor x, y). The subtables of a lookup are read in order, the first one that
    covers both glyphs with an anchor for the mark's class deciding a pair, as a shaper reads them.
    Anchors are compared by their coordinates, whatever their format."""
    found = set()
    for lookup in lookups(font, "GPOS"):
        decided = set()
        for subtable in subtables(lookup, 4, 9):
            marks = [(mark, record.Class, record.MarkAnchor)
                     for mark, record in zip(subtable.MarkCoverage.glyphs, subtable.MarkArray.MarkRecord)]
            for base, record in zip(subtable.BaseCoverage.glyphs, subtable.BaseArray.BaseRecord):
                for mark, mark_class, mark_anchor in marks:
                    base_anchor = record.BaseAnchor[mark_class]
                    if base_anchor is None or mark_anchor is None or (base, mark) in decided:
                        continue
                    decided.add((base, mark))
                    found.add((base, mark, base_anchor.XCoordinate, base_anchor.YCoordinate,
                               mark_anchor.XCoordinate, mark_anchor.YCoordinate))
    return found


def gdef_marks(font):
    """The glyphs the font's GDEF gives the class of marks (3)."""
    if "GDEF" not in font or not font["GDEF"].table.GlyphClassDef:
        return set()
    return {glyph for glyph, kind in font["GDEF"].table.GlyphClassDef.classDefs.items() if kind == 3}


def expected_rules(kind, data):
    """What each decoding must give for a case: kerning, ligatures and attachments."""
    kerning = ligatures = attachments = set()
    if kind == "pairs":
        kerning = {pair for pairs in data for pair in pairs}
    elif kind == "ligatures":
        ligatures = {(tuple(components), ligature) for components, ligature in data}
    elif kind == "marks":
        marks, bases = data
        attachments = {(base, mark, *anchors[mark_kind], *mark_anchor)
                       for base, anchors in bases for mark, mark_kind, mark_anchor in marks}
    return {"kerning (first, second, x-advance)": kerning, "ligatures (components, ligature)": ligatures,
            "mark attachments (base, mark, base anchor x, y, mark anchor x, y)": attachments}


def check_font(name, kind, data, tool, path):
    """Ends the script if the font written by `tool` does not give exactly the generated rules, does not
    make the marks, and only them, marks in GDEF, or is not accepted by ots-sanitize."""
    sanitized = subprocess.run(["ots-sanitize", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if sanitized.returncode != 0:
        lines = sanitized.stdout.splitlines()
        sys.exit(f"{name}: ots-sanitize rejects the font written by {tool} (exit status {sanitized.returncode}):\n"
                 + "\n".join(lines[-12:]))
    font = TTFont(path)
    decoders = (gpos_kerning, gsub_ligatures, gpos_attachments)
    for (what, expected), decode in zip(expected_rules(kind, data).items(), decoders):
        found = decode(font)
        if found != expected:
            missing, extra = sorted(expected - found, key=str), sorted(found - expected, key=str)
            details = []
            if missing:
                details.append(f"{len(missing)} generated missing or given otherwise, such as {missing[0]}")
            if extra:
                details.append(f"{len(extra)} not generated, such as {extra[0]}")
            sys.exit(f"{name}: the font written by {tool} does not give exactly the generated {what}: "
                     + "; ".join(details))
    if kind == "marks" and gdef_marks(font) != set(MARKS):
        found_marks = gdef_marks(font)
        sys.exit(f"{name}: the font written by {tool} does not give class 3 (mark) in GDEF to exactly the "
                 f"{len(MARKS)} marks: {len(set(MARKS) - found_marks)} marks of another class, "
                 f"{len(found_marks - set(MARKS))} other glyphs of class 3")


def write_sources(name, kind, data, directory):
    """Writes both sources of a case; returns the commands compiling them and the fonts they write."""
    ours_source = os.path.join(directory, f"{name}.ot")
    ours_output = os.path.join(directory, f"{name}-ligrex.ttf")
    theirs_source = os.path.join(directory, f"{name}.fea")
    theirs_output = os.path.join(directory, f"{name}-fonttools.ttf")
    with open(ours_source, "w", encoding="utf-8") as file:
        file.write(ligrex_source(kind, data, ours_output))
    with open(theirs_source, "w", encoding="utf-8") as file:
        file.write(fea_source(kind, data))
    return {"Ligrex": ([compiler, ours_source], ours_output),
            "fontTools": (["/usr/bin/python3", "-c", FONTTOOLS_ROUND, font_path, theirs_source, theirs_output],
                          theirs_output)}


def progress(text):
    print(text, file=sys.stderr, flush=True)


def check(cases, commands, directory, failed):
    """Compiles every case once with both tools and checks that both fonts give exactly the generated
    rules, or the comparison means nothing. A tool that fails is noted in `failed` and skipped for the
    case from then on, as is the check of the case."""
    for name, kind, data, description in cases:
        progress(f"compiling {name} ({description}) once with each tool, then checking both fonts")
        for tool, (command, _) in commands[name].items():
            _, failure = run(command, directory)
            if failure:
                failed[name, tool] = failure[0]
                progress(f"  {name}: {tool} failed (exit status {failure[1]}): {failure[0]}")
        if not any((name, tool) in failed for tool in commands[name]):
            for tool, (_, output) in commands[name].items():
                check_font(name, kind, data, tool, output)


def measure(cases, directory):
    """Times every case; the rounds go round the cases, and each fontTools round follows the
    Ligrex round of its case, so that a change in the machine's load falls on all of them alike.
    Returns the medians and peaks of each tool that could compile a case, and the failures."""
    commands = {name: write_sources(name, kind, data, directory) for name, kind, data, _ in cases}
    failed = {}
    check(cases, commands, directory, failed)
    times = {(name, tool): [] for name in commands for tool in ("Ligrex", "fontTools")}
    for round_number in range(max(rounds, fonttools_rounds)):
        progress(f"timing round {round_number + 1} of {max(rounds, fonttools_rounds)}")
        for name in commands:
            for tool, count in (("Ligrex", rounds), ("fontTools", fonttools_rounds)):
                if round_number >= count or (name, tool) in failed:
                    continue
                result, failure = run(commands[name][tool][0], directory)
                if failure:
                    failed[name, tool] = failure[0]
                else:
                    times[name, tool].append(result)

    results = {}
    for (name, tool), measured in times.items():
        if (name, tool) in failed or not measured:
            continue
        results[name, tool] = {
            "wall": statistics.median(wall for wall, _, _, _ in measured),
            "cpu": statistics.median(cpu for _, cpu, _, _ in measured),
            "peak": max(peak for _, _, peak, _ in measured),
            # fontTools prints its time of load + compile + save, inside the process.
            "inner": statistics.median(float(output.split()[-1]) for _, _, _, output in measured)
                     if tool == "fontTools" else None,
        }
    return results, failed


def main():
    for program in (compiler, launcher):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} not found; build the project first")
    if not shutil.which("ots-sanitize"):
        sys.exit("ots-sanitize not found; the fonts written are checked with it")
    font = TTFont(font_path)
    names = glyph_names(font)
    cases = make_cases(font, names)

    with tempfile.TemporaryDirectory() as directory:
        results, failed = measure(cases, directory)

    print(f"font: {os.path.basename(font_path)}, {len(names)} usable glyph names; medians of {rounds} Ligrex "
          f"rounds and {fonttools_rounds} fontTools round{'s' if fonttools_rounds > 1 else ''}")
    print(f"{'case':16} {'Ligrex ms':>10} {'(CPU ms)':>9} {'peak MiB':>9} {'fontTools ms':>13} {'(wall ms)':>10} "
          f"{'peak MiB':>9} {'speed-up':>9} {'(whole)':>8}")
    for name, *_ in cases:
        ours, theirs = results.get((name, "Ligrex")), results.get((name, "fontTools"))
        row = f"{name:16} "
        row += (f"{ours['wall'] * 1000:10.2f} {ours['cpu'] * 1000:9.1f} {ours['peak'] / 1024:9.1f} " if ours
                else f"{'-':>10} {'-':>9} {'-':>9} ")
        row += (f"{theirs['inner'] * 1000:13.1f} {theirs['wall'] * 1000:10.1f} {theirs['peak'] / 1024:9.1f} "
                if theirs else f"{'-':>13} {'-':>10} {'-':>9} ")
        row += (f"{theirs['inner'] / ours['wall']:8.1f}x {theirs['wall'] / ours['wall']:7.1f}x" if ours and theirs
                else f"{'-':>9} {'-':>8}")
        for tool in ("Ligrex", "fontTools"):
            if (name, tool) in failed:
                row += f"  {tool} failed: {failed[name, tool]}"
        print(row)
    print("Ligrex ms: wall time of the process (CPU: user + system); fontTools ms: load + compile + save timed")
    print("inside the process (wall: the whole process, interpreter start included); peak: ru_maxrss.")
    print("speed-up: fontTools inside the process / Ligrex whole process; (whole): whole process / whole process.")

    print(f"Goal: at least {SPEED_UP_GOAL}x faster than fontTools on {PAIRS:,} pairs and on {LIGATURES:,} "
          "ligatures, whole processes:")
    for name in SPEED_UP_CASES:
        ours, theirs = results.get((name, "Ligrex")), results.get((name, "fontTools"))
        if ours and theirs:
            speed_up = theirs["wall"] / ours["wall"]
            print(f"  {name}: {speed_up:.1f}x ({'met' if speed_up >= SPEED_UP_GOAL else 'not met'})")
        else:
            print(f"  {name}: not measured, " + " and ".join(f"{tool} failed" for tool in ("Ligrex", "fontTools")
                                                             if (name, tool) in failed))
    print(f"Goal: Ligrex's peak memory under {PEAK_GOAL_MIB} MiB on every case:")
    peaks = [(results[name, "Ligrex"]["peak"] / 1024, name) for name, *_ in cases if (name, "Ligrex") in results]
    if peaks:
        peak, name = max(peaks)
        print(f"  largest {peak:.1f} MiB ({name}): {'met' if peak < PEAK_GOAL_MIB else 'not met'}"
              + (f" on {len(peaks)} of {len(cases)} cases, Ligrex failed on the others" if len(peaks) < len(cases)
                 else ""))
    else:
        print("  not measured: Ligrex failed on every case")


if __name__ == "__main__":
    main()
