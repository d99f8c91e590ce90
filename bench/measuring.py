"""What the benchmarks comparing Ligrex with fontTools' feature compiler share:
the fontTools round, the glyph names both languages take, the process runner
and the generated rules they have in common, and the readers of the rules a
compiled font gives."""
import os
import random
import re
import subprocess
import sys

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


def run(launcher, arguments, directory, failure=None):
    """Runs a process through run_measured in `directory`. Returns its wall and CPU times, its peak memory
    in KiB and its output, and None; or, if the process fails, None and its exit status with the lines it
    printed, blank ones and the paths of `directory` left out (the temporary directory says nothing, the
    names of the files are enough). Given `failure`, a process that fails ends the script instead, with `failure`, the
    exit status and the start of the output."""
    report = os.path.join(directory, "report")
    if os.path.exists(report):
        os.remove(report)
    result = subprocess.run([launcher, report, *arguments], cwd=directory, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        lines = [line.replace(directory + os.sep, "") for line in result.stdout.splitlines() if line.strip()]
        if failure is None:
            return None, (result.returncode, lines)
        # A source of thousands of rules can draw as many error lines; the first ones and the count
        # at the end tell enough.
        shown = lines if len(lines) <= 12 else [*lines[:10], f"... ({len(lines) - 11} more lines)", lines[-1]]
        sys.exit(f"{failure} (exit status {result.returncode}); its output:\n" + "\n".join(shown))
    with open(report, encoding="utf-8") as file:
        wall, cpu, peak = file.read().split()
    return (float(wall), float(cpu), int(peak), result.stdout), None


def kerning_pairs(names, count, kerned_glyphs):
    """`count` distinct (first, second, x-advance) triples among `kerned_glyphs` glyphs, the same on every
    run. Kerning pairs a font has are drawn from its letters and signs, so that each first glyph has many
    second glyphs."""
    generator = random.Random(count)
    kerned = random.Random(0).sample(names, kerned_glyphs)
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
