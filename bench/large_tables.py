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
ots-sanitize, then shape alike: texts drawn with a fixed seed from the case's
rules, among glyphs that have a character (kerned pairs and words of them,
ligatures' components alone and between two other characters, a base with one
or two marks), are shaped by hb-shape with each font, and the glyphs, clusters
and positions must be the same; some texts must show the case's feature at
work, or the comparison says nothing. A tool that cannot compile a case is
reported in the case's row and the other cases go on; the check of such a case
is skipped. Every round of either tool runs as a process of its own, started
and timed by the small bench/run_measured of the build, so the peak memory
reported (ru_maxrss) is that process's own. Ligrex runs `rounds` times per
case (default 3), fontTools `fonttools-rounds` times (default 1): it takes
seconds to tens of seconds a case.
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measuring import (FONTTOOLS_ROUND, MARK_CLASSES, MARKS, attachment_data, gdef_marks, glyph_names,
                       gpos_attachments, gpos_kerning, kerning_pairs, ligature_rules, lookups, run, subtables)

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

# Kerning pairs a font has are drawn from its letters and signs, so that each first glyph has many
# second glyphs: 50,000 pairs among 1,000 glyphs give a first glyph 50 seconds on average.
KERNED_GLYPHS = 1000

# Texts shaped with both fonts of a case: drawn from its rules, and beyond them, words of kerned
# pairs and ligatures between two other characters.
SAMPLES = 500
WORDS = 50
# One entry of hb-shape's output: glyph=cluster, the offset if any (@x,y), then +advance.
SHAPED_GLYPH = re.compile(r"([^=|]+)=\d+(?:@(-?\d+),(-?\d+))?\+-?\d+\Z")


def make_cases(font, names):
    """The cases as (name, kind, data, description): kind "pairs" has a list of lookups, each a list
    of (first, second, x-advance); "ligatures" a list of (components, ligature); "marks" the marks and
    the bases."""
    pairs = kerning_pairs(names, PAIRS, KERNED_GLYPHS)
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


def class_kerning(names, classes, seed):
    """Kerning by groups, as type designers kern: the kerned glyphs split twice into `classes` groups of
    one to eleven glyphs, once as first glyphs and once as second glyphs; about a third of the pairs of
    groups valued; and 100 pairs of glyphs kerned otherwise, written before the groups as exceptions.
    Returns (first groups, second groups, group pairs as (first, second, x-advance) by index,
    exceptions as (first glyph, second glyph, x-advance)), the same on every run."""
    generator = random.Random(seed)
    sizes = [generator.randint(1, 11) for _ in range(classes)]
    kerned = generator.sample(names, sum(sizes))

    def groups():
        glyphs = generator.sample(kerned, len(kerned))
        starts = [sum(sizes[:k]) for k in range(classes + 1)]
        return [sorted(glyphs[starts[k]:starts[k + 1]]) for k in range(classes)]

    firsts, seconds = groups(), groups()
    pairs = [(first, second, generator.randint(-120, -10))
             for first in range(classes) for second in range(classes) if generator.random() < 1 / 3]
    exceptions = {}
    while len(exceptions) < 100:
        exceptions.setdefault((generator.choice(kerned), generator.choice(kerned)), generator.randint(-60, -5))
    return firsts, seconds, pairs, [(*pair, value) for pair, value in exceptions.items()]


def class_contexts(names, lookup_count, rules_per_lookup, classes, seed):
    """Context rules by classes, as a font's contextual alternates have them: lookups of
    `rules_per_lookup` rules, each lookup with its own classes of five glyphs for the glyphs before
    the input, the input and the glyphs after it (`classes` of each), every rule a distinct choice
    of one class of each, a quarter without the class before and a quarter without the class after.
    Each rule applies one single substitution lookup to its input glyph. Returns (lookups as
    (classes by part, rules as (before, input, after) indices, None where a rule has no such part),
    the substitution as {glyph: substitute}), the same on every run."""
    generator = random.Random(seed)
    lookups, substituted = [], set()
    for _ in range(lookup_count):
        parts = {}
        for part in ("backtrack", "input", "lookahead"):
            glyphs = generator.sample(names, 5 * classes)
            parts[part] = [sorted(glyphs[5 * k:5 * k + 5]) for k in range(classes)]
        substituted.update(glyph for glyphs in parts["input"] for glyph in glyphs)
        rules, seen = [], set()
        while len(rules) < rules_per_lookup:
            rule = (generator.randrange(classes) if generator.random() >= 0.25 else None,
                    generator.randrange(classes),
                    generator.randrange(classes) if generator.random() >= 0.25 else None)
            if rule not in seen:
                seen.add(rule)
                rules.append(rule)
        lookups.append((parts, rules))
    substitution = {glyph: generator.choice(names) for glyph in sorted(substituted)}
    return lookups, substitution


def group_name(lookup, part, index):
    return f"@c{lookup}_{part[0]}{index}"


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
    elif kind == "classpairs":
        firsts, seconds, pairs, exceptions = data
        lines += [f"group @l{index} [{' '.join(glyphs)}] ;" for index, glyphs in enumerate(firsts)]
        lines += [f"group @r{index} [{' '.join(glyphs)}] ;" for index, glyphs in enumerate(seconds)]
        lines.append("lookup kerning {")
        # The exceptions come first: the rule written first gives a pair its value.
        lines += [f"  pos {first} {second} -> ,,{advance} ;" for first, second, advance in exceptions]
        lines += [f"  pos @l{first} @r{second} -> ,,{advance} ;" for first, second, advance in pairs]
        lines.append("}")
        lines.append("feature kern kern { lookup kerning ; }")
        lines.append("script latn { feature kern ; }")
    elif kind == "contexts":
        lookups, substitution = data
        for number, (parts, _) in enumerate(lookups):
            lines += [f"group {group_name(number, part, index)} [{' '.join(glyphs)}] ;"
                      for part, classes in parts.items() for index, glyphs in enumerate(classes)]
        # One rule to a definition; the definitions of a name become one lookup.
        for number, (_, rules) in enumerate(lookups):
            for before, middle, after in rules:
                rule = "" if before is None else f"({group_name(number, 'backtrack', before)}) "
                rule += group_name(number, "input", middle)
                rule += "" if after is None else f" ({group_name(number, 'lookahead', after)})"
                lines.append(f"lookup context{number} {{ context {rule} ; sub 0 substitute ; }}")
        lines.append("lookup substitute {")
        lines += [f"  sub {glyph} -> {substitute} ;" for glyph, substitute in substitution.items()]
        lines.append("}")
        named = " ".join(f"lookup context{number} ;" for number in range(len(lookups)))
        lines.append(f"feature calt calt {{ {named} }}")
        lines.append("script latn { feature calt ; }")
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
    elif kind == "classpairs":
        firsts, seconds, pairs, exceptions = data
        for side, groups in (("l", firsts), ("r", seconds)):
            lines += [f"@{side}{index} = [{' '.join(escaped(glyph) for glyph in glyphs)}];"
                      for index, glyphs in enumerate(groups)]
        lines.append("lookup kerning {")
        # Pairs of single glyphs go before the pairs of classes, whatever their order.
        lines += [f"  pos {escaped(first)} {escaped(second)} {advance};" for first, second, advance in exceptions]
        lines += [f"  pos @l{first} @r{second} {advance};" for first, second, advance in pairs]
        lines.append("} kerning;")
        lines.append("feature kern { lookup kerning; } kern;")
    elif kind == "contexts":
        lookups, substitution = data
        for number, (parts, _) in enumerate(lookups):
            lines += [f"{group_name(number, part, index)} = [{' '.join(escaped(glyph) for glyph in glyphs)}];"
                      for part, classes in parts.items() for index, glyphs in enumerate(classes)]
        lines.append("lookup substitute {")
        lines += [f"  sub {escaped(glyph)} by {escaped(substitute)};" for glyph, substitute in substitution.items()]
        lines.append("} substitute;")
        for number, (_, rules) in enumerate(lookups):
            lines.append(f"lookup context{number} {{")
            for before, middle, after in rules:
                rule = "" if before is None else f"{group_name(number, 'backtrack', before)} "
                rule += f"{group_name(number, 'input', middle)}' lookup substitute"
                rule += "" if after is None else f" {group_name(number, 'lookahead', after)}"
                lines.append(f"  sub {rule};")
            lines.append(f"}} context{number};")
        named = " ".join(f"lookup context{number};" for number in range(len(lookups)))
        lines.append(f"feature calt {{ {named} }} calt;")
    return "\n".join(lines) + "\n"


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


def expected_rules(kind, data):
    """What each decoding must give for a case: kerning, ligatures and attachments."""
    kerning = ligatures = attachments = set()
    if kind == "pairs":
        kerning = {pair for pairs in data for pair in pairs}
    elif kind == "classpairs":
        kerning = set(glyph_pairs(data))
    elif kind == "ligatures":
        ligatures = {(tuple(components), ligature) for components, ligature in data}
    elif kind == "marks":
        marks, bases = data
        attachments = {(base, mark, *anchors[mark_kind], *mark_anchor)
                       for base, anchors in bases for mark, mark_kind, mark_anchor in marks}
    return {"kerning (first, second, x-advance)": kerning, "ligatures (components, ligature)": ligatures,
            "mark attachments (base, mark, base anchor x, y, mark anchor x, y)": attachments}


def glyph_pairs(data):
    """The pairs of glyphs that kerning by groups gives, as (first, second, x-advance): an exception
    before the pairs of its groups."""
    firsts, seconds, pairs, exceptions = data
    kerned = {(first, second): advance for first, second, advance in exceptions}
    for first, second, advance in pairs:
        for pair in ((a, b) for a in firsts[first] for b in seconds[second]):
            kerned.setdefault(pair, advance)
    return [(*pair, advance) for pair, advance in kerned.items()]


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


def glyph_characters(font):
    """The character of each glyph that the font's cmap maps from one, the lowest if several. Control
    characters and surrogates are left out: a line of text to shape cannot hold them as they are."""
    characters = {}
    for code, glyph in sorted(font.getBestCmap().items()):
        if code < 0x20 or 0x7F <= code <= 0x9F or 0xD800 <= code <= 0xDFFF:
            continue
        characters.setdefault(glyph, chr(code))
    return characters


def shaping_samples(kind, data, characters):
    """Texts to shape for a case, drawn from its rules among the glyphs that have a character, the same
    on every run; each with the ligature it holds for a case of ligatures, else None."""
    generator = random.Random(0)

    def text(glyphs):
        return "".join(characters[glyph] for glyph in glyphs)

    samples = []
    if kind == "classpairs":
        kind, data = "pairs", [glyph_pairs(data)]
    if kind == "pairs":
        pairs = [(first, second) for lookup in data for first, second, _ in lookup
                 if first in characters and second in characters]
        samples += [(text(pair), None) for pair in generator.sample(pairs, min(SAMPLES, len(pairs)))]
        # Words of four to six characters, each two neighbours a kerned pair; a word that comes to a
        # glyph kerned with no glyph that has a character is dropped for another.
        seconds = {}
        for first, second in pairs:
            seconds.setdefault(first, []).append(second)
        words = []
        for _ in range(100 * WORDS if pairs else 0):
            word, length = list(generator.choice(pairs)), generator.randint(4, 6)
            while len(word) < length and word[-1] in seconds:
                word.append(generator.choice(seconds[word[-1]]))
            if len(word) == length:
                words.append((text(word), None))
                if len(words) == WORDS:
                    break
        samples += words
    elif kind == "ligatures":
        rules = [(components, ligature) for components, ligature in data
                 if all(component in characters for component in components)]
        samples += [(text(components), ligature)
                    for components, ligature in generator.sample(rules, min(SAMPLES, len(rules)))]
        others = sorted({component for components, _ in rules for component in components})
        samples += [(text([generator.choice(others), *components, generator.choice(others)]), ligature)
                    for components, ligature in generator.sample(rules, min(WORDS, len(rules)))]
    elif kind == "marks":
        marks, bases = data
        members = {mark_class: [mark for mark, kind_of_mark, _ in marks
                                if kind_of_mark == mark_class and mark in characters]
                   for mark_class in MARK_CLASSES}
        bases = [base for base, _ in bases if base in characters]
        # A base with one mark, or with two of different classes, in either order.
        for _ in range(SAMPLES if bases else 0):
            mark_classes = generator.sample(list(MARK_CLASSES), generator.randint(1, 2))
            glyphs = [generator.choice(bases), *(generator.choice(members[mark_class])
                                                 for mark_class in mark_classes)]
            samples.append((text(glyphs), None))
    elif kind == "contexts":
        lookups, _ = data
        # The glyphs a rule matches, alone, and between two other characters.
        for number in range(SAMPLES):
            parts, rules = generator.choice(lookups)
            before, middle, after = generator.choice(rules)
            glyphs = [generator.choice(parts[part][index]) for part, index in
                      (("backtrack", before), ("input", middle), ("lookahead", after)) if index is not None]
            if number % 5 == 0:
                glyphs = [generator.choice(list(characters)), *glyphs, generator.choice(list(characters))]
            if all(glyph in characters for glyph in glyphs):
                samples.append((text(glyphs), None))
    return samples


def shape(path, texts_path, count, features=None):
    """hb-shape's output for each line of the file of texts, with a font; ends the script if hb-shape
    fails or does not give one line of output per text."""
    command = ["hb-shape", f"--text-file={texts_path}", "--script=latn", "--language=dflt"]
    if features:
        command.append(f"--features={features}")
    result = subprocess.run([*command, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"hb-shape fails on {os.path.basename(path)} (exit status {result.returncode}):\n"
                 + result.stderr)
    lines = result.stdout.split("\n")[:-1]
    if len(lines) != count:
        sys.exit(f"hb-shape gives {len(lines)} lines for {count} texts with {os.path.basename(path)}")
    return lines


def shaped_glyphs(line):
    """The glyphs of a line of hb-shape's output, as (name, x offset, y offset)."""
    glyphs = []
    for entry in line.strip("[]").split("|"):
        matched = SHAPED_GLYPH.match(entry)
        name, x, y = matched.groups()
        glyphs.append((name, int(x or 0), int(y or 0)))
    return glyphs


def with_empty_tables(path, reference, directory):
    """fontTools writes no layout table without lookups, Ligrex writes GSUB and GPOS whatever they hold;
    and a font with a GPOS, even an empty one, keeps a shaper from placing marks by its own rules. So
    that shaping compares the rules alone, fontTools' font gets a copy of each table without lookups that
    Ligrex's font has and it lacks. Returns the path of the font to shape."""
    font, ours = TTFont(path), TTFont(reference)
    added = [tag for tag in ("GSUB", "GPOS") if tag in ours and tag not in font and not lookups(ours, tag)]
    if not added:
        return path
    for tag in added:
        font[tag] = ours[tag]
    copy = os.path.join(directory, "with-empty-tables-" + os.path.basename(path))
    font.save(copy)
    progress(f"  fontTools' font shaped with Ligrex's empty {' and '.join(added)}")
    return copy


def compare_shaping(name, kind, data, fonts, characters, directory):
    """Shapes texts drawn from the rules of a case with both fonts and ends the script if any comes out
    otherwise in glyphs, clusters or positions, or if the case's feature changes none of them."""
    fonts = dict(fonts, fontTools=with_empty_tables(fonts["fontTools"], fonts["Ligrex"], directory))
    samples = shaping_samples(kind, data, characters)
    texts = [text for text, _ in samples]
    texts_path = os.path.join(directory, f"{name}-texts.txt")
    with open(texts_path, "w", encoding="utf-8") as file:
        file.write("".join(text + "\n" for text in texts))
    shaped = {tool: shape(path, texts_path, len(texts)) for tool, path in fonts.items()}
    different = [index for index, (ours, theirs) in enumerate(zip(shaped["Ligrex"], shaped["fontTools"]))
                 if ours != theirs]
    if different:
        shown = [f"  {' '.join(f'U+{ord(character):04X}' for character in texts[index])}\n"
                 f"    Ligrex:    {shaped['Ligrex'][index]}\n    fontTools: {shaped['fontTools'][index]}"
                 for index in different[:5]]
        sys.exit(f"{name}: Ligrex's and fontTools' fonts shape {len(different)} of {len(texts)} texts "
                 f"otherwise, such as:\n" + "\n".join(shown))

    # The texts must be ones the rules apply to, or shaping them alike says little.
    lines = shaped["Ligrex"]
    if kind in ("pairs", "classpairs", "contexts"):
        feature = "calt" if kind == "contexts" else "kern"
        plain = shape(fonts["Ligrex"], texts_path, len(texts), "-" + feature)
        applied = sum(line != unchanged for line, unchanged in zip(lines, plain))
        what = "with a substitute" if kind == "contexts" else "kerned"
    elif kind == "ligatures":
        applied = sum(any(glyph == ligature for glyph, _, _ in shaped_glyphs(line))
                      for line, (_, ligature) in zip(lines, samples))
        what = "with their ligature glyph"
    else:
        applied = sum(any(glyph in MARKS and (x or y) for glyph, x, y in shaped_glyphs(line)) for line in lines)
        what = "with a mark moved to its base"
    if not applied:
        sys.exit(f"{name}: none of the {len(texts)} texts drawn from the rules comes out {what}, so shaping "
                 "them says nothing of the rules")
    progress(f"  {name}: {len(texts)} texts shaped alike with both fonts, {applied} of them {what}")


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


def said_last(failure):
    """The last line a process that failed printed."""
    _, lines = failure
    return lines[-1].strip() if lines else "no output"


def layout_bytes(path):
    """The bytes of the font's GSUB, GPOS and GDEF together."""
    font = TTFont(path)
    return sum(len(font.reader[tag]) for tag in ("GSUB", "GPOS", "GDEF") if tag in font.reader)


def check(cases, commands, characters, directory, failed, sizes):
    """Compiles every case once with both tools and checks that both fonts give exactly the generated
    rules and shape texts drawn from them alike, or the comparison means nothing; notes the bytes of
    each font's layout in `sizes`. A tool that fails is noted in `failed` and skipped for the case from
    then on, as is the check of the case."""
    for name, kind, data, description in cases:
        progress(f"compiling {name} ({description}) once with each tool, then checking both fonts")
        for tool, (command, _) in commands[name].items():
            _, failure = run(launcher, command, directory)
            if failure:
                failed[name, tool] = said_last(failure)
                progress(f"  {name}: {tool} failed (exit status {failure[0]}): {said_last(failure)}")
        if not any((name, tool) in failed for tool in commands[name]):
            for tool, (_, output) in commands[name].items():
                check_font(name, kind, data, tool, output)
                sizes[name, tool] = layout_bytes(output)
            if kind != "none":
                compare_shaping(name, kind, data, {tool: output for tool, (_, output) in commands[name].items()},
                                characters, directory)


def measure(cases, characters, directory):
    """Times every case; the rounds go round the cases, and each fontTools round follows the
    Ligrex round of its case, so that a change in the machine's load falls on all of them alike.
    Returns the medians and peaks of each tool that could compile a case, the failures, and the bytes
    of the layout tables each tool wrote."""
    commands = {name: write_sources(name, kind, data, directory) for name, kind, data, _ in cases}
    failed, sizes = {}, {}
    check(cases, commands, characters, directory, failed, sizes)
    times = {(name, tool): [] for name in commands for tool in ("Ligrex", "fontTools")}
    for round_number in range(max(rounds, fonttools_rounds)):
        progress(f"timing round {round_number + 1} of {max(rounds, fonttools_rounds)}")
        for name in commands:
            for tool, count in (("Ligrex", rounds), ("fontTools", fonttools_rounds)):
                if round_number >= count or (name, tool) in failed:
                    continue
                result, failure = run(launcher, commands[name][tool][0], directory)
                if failure:
                    failed[name, tool] = said_last(failure)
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
    return results, failed, sizes


def require_tools():
    """Ends the script if the build or a checker of the fonts is missing."""
    for program in (compiler, launcher):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} not found; build the project first")
    for checker in ("ots-sanitize", "hb-shape"):
        if not shutil.which(checker):
            sys.exit(f"{checker} not found; the fonts written are checked with it")


def main():
    require_tools()
    font = TTFont(font_path)
    names = glyph_names(font)
    cases = make_cases(font, names)

    with tempfile.TemporaryDirectory() as directory:
        results, failed, _ = measure(cases, glyph_characters(font), directory)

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
