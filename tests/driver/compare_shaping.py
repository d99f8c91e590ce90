"""Shapes the same texts with two fonts and requires the same glyphs, clusters,
positions and advances from both.

    compare_shaping.py [--same-glyphs] <original.ttf> <recompiled.ttf> [count]

`count` texts (500 unless given) are drawn with a fixed seed from the
characters the original font maps: words of letters, marks alone, a letter
with one to three marks, and words mixing both, each from one script the font
has letters of (Latin, Greek, Cyrillic, Arabic, Hebrew and the others; marks
of no script of their own go with any). Half of them are shaped as hb-shape
finds their script and language, a quarter of those being sequences that the
original's rules name (the components of a ligature, a kerned pair) where
every glyph has a character; the rest are shared among runs that name
each language system of the original's GSUB and GPOS, texts of that script
where the font has letters of it, and one run that turns on every feature the
font has. The script and language systems are named through HarfBuzz's
private-use language tags (x-hbsc<script>-hbot<language>), so that every one
the font declares is chosen exactly.

With --same-glyphs the original is shaped with the glyph tables (glyf, loca,
hmtx, hhea, maxp, head) of the recompiled font, so that only the layouts are
compared: shaping engines place marks by glyph extents where no rule places
them, and a compiled font's glyphs have exact boxes where a font's own may be
wider.

Exits with 0 and one summary line when every text comes out alike, otherwise
prints the first texts that differ, with both outputs, and exits with 1.
"""

import os
import random
import subprocess
import sys
import tempfile
import unicodedata

from fontTools import unicodedata as scripts
from fontTools.ttLib import TTFont

SEED = 20240611
SHOWN = 5
# Generic marks, of no script of their own.
INHERITED = "Zinh"


def characters(font):
    """Letters and marks of the font's cmap by script: {script: [characters]} for each. Control
    characters, line and paragraph separators and the like are none of these."""
    letters, marks = {}, {}
    for code in sorted(font.getBestCmap()):
        if 0xD800 <= code <= 0xDFFF:
            continue
        character = chr(code)
        category = unicodedata.category(character)
        if category[0] == "L":
            letters.setdefault(scripts.script(character), []).append(character)
        elif category[0] == "M":
            # A mark that several scripts use, as the Arabic vowel signs, goes with each of them.
            for script in scripts.script_extension(character):
                marks.setdefault(INHERITED if script == "Zyyy" else script, []).append(character)
    return letters, marks


class Texts:
    def __init__(self, letters, marks, generator):
        self.letters, self.marks, self.generator = letters, marks, generator
        # Scripts with many letters are drawn more often, but every one is drawn.
        self.scripts = sorted(letters)
        self.weights = [len(letters[script]) ** 0.5 for script in self.scripts]

    def script(self):
        return self.generator.choices(self.scripts, self.weights)[0]

    def mark(self, script):
        # A script's own marks are drawn the more often the more it has: the Arabic and Hebrew ones
        # more than the generic marks, the two of Latin less.
        own, generic = self.marks.get(script, []), self.marks.get(INHERITED, [])
        pool = own if own and (not generic or self.generator.random() < len(own) / (len(own) + 10)) else generic
        return self.generator.choice(pool) if pool else ""

    def cluster(self, script, most):
        return self.generator.choice(self.letters[script]) + "".join(
            self.mark(script) for _ in range(self.generator.randint(0, most)))

    def draw(self, script=None):
        """One text, of the given script or of one drawn."""
        if script not in self.letters:
            script = self.script()
        kind = self.generator.randrange(4)
        if kind == 0:
            return "".join(self.generator.choice(self.letters[script]) for _ in range(self.generator.randint(2, 8)))
        if kind == 1 and (self.marks.get(script) or self.marks.get(INHERITED)):
            return "".join(self.mark(script) for _ in range(self.generator.randint(1, 3)))
        if kind == 2:
            return self.generator.choice(self.letters[script]) + "".join(
                self.mark(script) for _ in range(self.generator.randint(1, 3)))
        words = [("".join(self.cluster(script, 3) for _ in range(self.generator.randint(2, 5))))
                 for _ in range(self.generator.randint(1, 2))]
        return " ".join(words)


def adjusts(record):
    return any(getattr(value, name, 0) for value in (getattr(record, "Value1", None), getattr(record, "Value2", None))
               if value is not None for name in vars(value))


def rule_sequences(font):
    """Glyph sequences the layout has rules for, in table order: the components of each ligature and
    the pairs of glyphs that pair positioning adjusts (for class subtables, the first glyph of each
    class with the first glyph of each class it adjusts)."""
    sequences = []
    for tag, kinds in (("GSUB", (4,)), ("GPOS", (2,))):
        if tag not in font:
            continue
        for lookup in font[tag].table.LookupList.Lookup:
            subtables = lookup.SubTable
            kind = lookup.LookupType
            if kind == (7 if tag == "GSUB" else 9):
                subtables = [subtable.ExtSubTable for subtable in subtables]
                kind = lookup.SubTable[0].ExtensionLookupType if subtables else 0
            if kind not in kinds:
                continue
            for subtable in subtables:
                if tag == "GSUB":
                    sequences += [[first, *ligature.Component] for first, found in subtable.ligatures.items()
                                  for ligature in found]
                elif subtable.Format == 1:
                    sequences += [[first, record.SecondGlyph] for first, pair_set in
                                  zip(subtable.Coverage.glyphs, subtable.PairSet) for record in pair_set.PairValueRecord
                                  if adjusts(record)]
                else:
                    firsts = {}
                    for glyph in subtable.Coverage.glyphs:
                        firsts.setdefault(subtable.ClassDef1.classDefs.get(glyph, 0), glyph)
                    seconds = {}
                    for glyph in font.getGlyphOrder():
                        seconds.setdefault(subtable.ClassDef2.classDefs.get(glyph, 0), glyph)
                    sequences += [[first, seconds[number]] for row, first in sorted(firsts.items())
                                  for number, record in enumerate(subtable.Class1Record[row].Class2Record)
                                  if number in seconds and adjusts(record)]
    return sequences


def rule_texts(font, generator, count):
    """Up to `count` texts of the glyph sequences of rule_sequences whose glyphs all have a character."""
    characters = {}
    for code, glyph in sorted(font.getBestCmap().items()):
        if unicodedata.category(chr(code))[0] in "LMNPS":
            characters.setdefault(glyph, chr(code))
    texts = ["".join(characters[glyph] for glyph in sequence) for sequence in rule_sequences(font)
             if all(glyph in characters for glyph in sequence)]
    return generator.sample(texts, min(count, len(texts)))


def language_systems(font):
    """(OpenType script tag, language tag or None) of every language system of GSUB and GPOS."""
    systems = set()
    for tag in ("GSUB", "GPOS"):
        if tag not in font or font[tag].table.ScriptList is None:
            continue
        for record in font[tag].table.ScriptList.ScriptRecord:
            systems.add((record.ScriptTag, None))
            systems.update((record.ScriptTag, language.LangSysTag) for language in record.Script.LangSysRecord)
    return sorted(systems, key=lambda system: (system[0], system[1] or ""))


def system_options(script_tag, language_tag):
    """hb-shape options that choose a language system: the Unicode script for the shaper, and the
    OpenType tags themselves through a private-use language tag."""
    options = []
    script = scripts.ot_tag_to_script(script_tag)
    if script is not None and script_tag != "DFLT":
        options.append("--script=" + script)
    language = "x-hbsc" + script_tag.strip()
    if language_tag is not None:
        language += "-hbot" + language_tag.strip()
    options.append("--language=" + language)
    return options, script


def feature_tags(font):
    tags = set()
    for tag in ("GSUB", "GPOS"):
        if tag in font and font[tag].table.FeatureList is not None:
            tags.update(record.FeatureTag for record in font[tag].table.FeatureList.FeatureRecord)
    # A tag with a space cannot be named on hb-shape's command line.
    return sorted(tag for tag in tags if " " not in tag)


def runs(font, count):
    """The runs of hb-shape: (options, texts); `count` texts in all."""
    generator = random.Random(SEED)
    texts = Texts(*characters(font), generator)
    if not texts.scripts:
        return []
    chosen = [system_options(*system) for system in language_systems(font)]
    features = feature_tags(font)
    if features:
        chosen.append((["--features=" + ",".join(features)], None))
    plain = count - count // 2 if chosen else count
    # A quarter of the texts shaped as hb-shape finds their script are sequences the rules name.
    from_rules = rule_texts(font, generator, plain // 4)
    result = [([], from_rules + [texts.draw() for _ in range(plain - len(from_rules))])]
    for index, (options, script) in enumerate(chosen):
        share = len(range(index, count - plain, len(chosen)))
        if share:
            result.append((options, [texts.draw(script) for _ in range(share)]))
    return result


def shape(font_path, options, texts_path, count):
    command = ["hb-shape", "--text-file=" + texts_path, *options, font_path]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit("%s fails with exit status %d:\n%s" % (" ".join(command), result.returncode, result.stderr))
    lines = result.stdout.split("\n")[:-1]
    if len(lines) != count:
        sys.exit("%s gives %d lines for %d texts" % (" ".join(command), len(lines), count))
    return lines


def with_glyphs_of(original, recompiled, directory):
    """A copy of the original font with the glyph tables of the recompiled one."""
    # The boxes stay as the recompiled font has them.
    font = TTFont(original, recalcBBoxes=False)
    glyphs = TTFont(recompiled, recalcBBoxes=False)
    # CFF outlines are written as read.
    if "glyf" not in glyphs:
        return original
    for tag in ("glyf", "loca", "hmtx", "hhea", "maxp", "head"):
        font[tag] = glyphs[tag]
    path = os.path.join(directory, "original-with-recompiled-glyphs.ttf")
    font.save(path)
    return path


def main():
    arguments = sys.argv[1:]
    same_glyphs = arguments[:1] == ["--same-glyphs"]
    if same_glyphs:
        arguments = arguments[1:]
    if len(arguments) not in (2, 3):
        sys.exit(__doc__)
    original, recompiled = arguments[0], arguments[1]
    count = int(arguments[2]) if len(arguments) == 3 else 500
    different, shaped = [], 0
    planned = runs(TTFont(original), count)
    with tempfile.TemporaryDirectory() as directory:
        if same_glyphs:
            original = with_glyphs_of(original, recompiled, directory)
        texts_path = os.path.join(directory, "texts.txt")
        for options, texts in planned:
            with open(texts_path, "w", encoding="utf-8") as file:
                file.write("".join(text + "\n" for text in texts))
            lines = [shape(path, options, texts_path, len(texts)) for path in (original, recompiled)]
            shaped += len(texts)
            different += [(text, options, a, b) for text, a, b in zip(texts, *lines) if a != b]
    if different:
        for text, options, a, b in different[:SHOWN]:
            print("%s %s%s\n    original:   %s\n    recompiled: %s" % (
                text, " ".join("U+%04X" % ord(character) for character in text),
                "".join(" " + option for option in options), a, b))
        print("%d of %d texts shape otherwise with %s than with %s" % (len(different), shaped, recompiled, original))
        sys.exit(1)
    print("%d texts shaped alike in %d runs" % (shaped, len(planned)))


if __name__ == "__main__":
    main()
