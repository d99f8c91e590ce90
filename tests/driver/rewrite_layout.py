"""Writes a copy of a font with its layout tables rewritten by fontTools, for
checking compare_layout.py and compare_shaping.py.

    rewrite_layout.py <font.ttf> <copy.ttf> stored-otherwise|kerning|ligature

stored-otherwise: the same layout stored otherwise. Class kerning becomes
  pairs of glyphs with their non-zero adjustments, class context rules become
  a coverage subtable per rule, every lookup is wrapped in an extension lookup,
  and GSUB and GPOS each get a first lookup that no feature reaches.
kerning: the first non-zero adjustment of the first class pair subtable is
  one unit larger (for every pair of its two classes).
ligature: the first ligature of the first ligature substitution lookup that a
  feature uses gives another glyph.

The last two print the lookup they changed ("GPOS lookup 14").
"""

import copy
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.otlLib.builder import buildCoverage, buildPairPosGlyphsSubtable


def glyphs_of_class(font, class_def, number):
    given = class_def.classDefs if class_def is not None else {}
    if number == 0:
        return [glyph for glyph in font.getGlyphOrder() if glyph not in given]
    return [glyph for glyph, found in given.items() if found == number]


def non_zero(record):
    return record is not None and any(getattr(record, name, 0) for name in vars(record))


def pairs_of_glyphs(font, subtable):
    """A class pair subtable as glyph pair subtables of its non-zero adjustments."""
    pairs = {}
    first_classes = subtable.ClassDef1.classDefs
    for first in subtable.Coverage.glyphs:
        row = subtable.Class1Record[first_classes.get(first, 0)]
        for number, record in enumerate(row.Class2Record):
            value1, value2 = getattr(record, "Value1", None), getattr(record, "Value2", None)
            if non_zero(value1) or non_zero(value2):
                for second in glyphs_of_class(font, subtable.ClassDef2, number):
                    pairs[first, second] = (value1, value2)
    return buildPairPosGlyphsSubtable(pairs, font.getReverseGlyphMap(), subtable.ValueFormat1,
                                      subtable.ValueFormat2)


def coverage_rules(font, tag, subtable):
    """A chaining class context subtable as one coverage subtable per rule, in the order its rules
    are tried for any first glyph."""
    kind = "Sub" if tag == "GSUB" else "Pos"
    records = "SubstLookupRecord" if tag == "GSUB" else "PosLookupRecord"
    input_classes = subtable.InputClassDef.classDefs
    result = []
    for number, class_set in enumerate(getattr(subtable, "Chain%sClassSet" % kind)):
        if class_set is None:
            continue
        firsts = [glyph for glyph in subtable.Coverage.glyphs if input_classes.get(glyph, 0) == number]
        if not firsts:
            continue
        for rule in getattr(class_set, "Chain%sClassRule" % kind):
            coverage = (otTables.ChainContextSubst if tag == "GSUB" else otTables.ChainContextPos)()
            coverage.Format = 3
            coverage.BacktrackCoverage = [buildCoverage(glyphs_of_class(font, subtable.BacktrackClassDef, c),
                                                        font.getReverseGlyphMap()) for c in rule.Backtrack]
            coverage.InputCoverage = [buildCoverage(firsts, font.getReverseGlyphMap())] + [
                buildCoverage(glyphs_of_class(font, subtable.InputClassDef, c), font.getReverseGlyphMap())
                for c in rule.Input]
            coverage.LookAheadCoverage = [buildCoverage(glyphs_of_class(font, subtable.LookAheadClassDef, c),
                                                        font.getReverseGlyphMap()) for c in rule.LookAhead]
            setattr(coverage, records, getattr(rule, records))
            coverage.BacktrackGlyphCount = len(coverage.BacktrackCoverage)
            coverage.InputGlyphCount = len(coverage.InputCoverage)
            coverage.LookAheadGlyphCount = len(coverage.LookAheadCoverage)
            setattr(coverage, "%sCount" % ("Subst" if tag == "GSUB" else "Pos"), len(getattr(rule, records)))
            result.append(coverage)
    return result


def in_extension(tag, lookup):
    wrapped = []
    for subtable in lookup.SubTable:
        extension = (otTables.ExtensionSubst if tag == "GSUB" else otTables.ExtensionPos)()
        extension.Format = 1
        extension.ExtensionLookupType = lookup.LookupType
        extension.ExtSubTable = subtable
        wrapped.append(extension)
    lookup.SubTable = wrapped
    lookup.LookupType = 7 if tag == "GSUB" else 9
    lookup.SubTableCount = len(wrapped)


def store_otherwise(font):
    for tag in ("GSUB", "GPOS"):
        table = font[tag].table
        lookups = table.LookupList.Lookup
        for lookup in lookups:
            rewritten = []
            for subtable in lookup.SubTable:
                if tag == "GPOS" and lookup.LookupType == 2 and subtable.Format == 2:
                    rewritten.append(pairs_of_glyphs(font, subtable))
                elif lookup.LookupType == (6 if tag == "GSUB" else 8) and subtable.Format == 2:
                    rewritten += coverage_rules(font, tag, subtable)
                else:
                    rewritten.append(subtable)
            lookup.SubTable, lookup.SubTableCount = rewritten, len(rewritten)
        # A lookup no feature reaches, first: every index moves by one.
        for record in table.FeatureList.FeatureRecord:
            record.Feature.LookupListIndex = [index + 1 for index in record.Feature.LookupListIndex]
        for lookup in lookups:
            for subtable in lookup.SubTable:
                for rule in context_rules(subtable):
                    for record in getattr(rule, "SubstLookupRecord", None) or getattr(rule, "PosLookupRecord", None) or []:
                        record.LookupListIndex += 1
        lookups.insert(0, copy.deepcopy(lookups[-1]))
        table.LookupList.LookupCount = len(lookups)
        for lookup in lookups:
            in_extension(tag, lookup)


def context_rules(subtable):
    if getattr(subtable, "Format", None) != 3 and type(subtable).__name__.startswith(("Chain", "Context")):
        for name, rule_name in (("ChainSubRuleSet", "ChainSubRule"), ("ChainSubClassSet", "ChainSubClassRule"),
                                ("ChainPosRuleSet", "ChainPosRule"), ("ChainPosClassSet", "ChainPosClassRule"),
                                ("SubRuleSet", "SubRule"), ("SubClassSet", "SubClassRule"),
                                ("PosRuleSet", "PosRule"), ("PosClassSet", "PosClassRule")):
            for rule_set in getattr(subtable, name, None) or []:
                yield from getattr(rule_set, rule_name, None) or [] if rule_set is not None else []
    elif type(subtable).__name__.startswith(("Chain", "Context")):
        yield subtable


def change_kerning(font):
    for index, lookup in enumerate(font["GPOS"].table.LookupList.Lookup):
        for subtable in lookup.SubTable if lookup.LookupType == 2 else []:
            if subtable.Format != 2:
                continue
            for row in subtable.Class1Record:
                for record in row.Class2Record:
                    if non_zero(getattr(record, "Value1", None)):
                        record.Value1.XAdvance = (record.Value1.XAdvance or 0) + 1
                        return "GPOS lookup %d" % index
    sys.exit("no class kerning to change")


def change_ligature(font):
    table = font["GSUB"].table
    used = sorted({index for record in table.FeatureList.FeatureRecord for index in record.Feature.LookupListIndex})
    for index in used:
        lookup = table.LookupList.Lookup[index]
        if lookup.LookupType == 4:
            subtable = lookup.SubTable[0]
            first = next(iter(subtable.ligatures))
            ligature = subtable.ligatures[first][0]
            ligature.LigGlyph = first if ligature.LigGlyph != first else font.getGlyphOrder()[1]
            return "GSUB lookup %d" % index
    sys.exit("no ligature to change")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    font = TTFont(sys.argv[1])
    mode = sys.argv[3]
    if mode == "stored-otherwise":
        store_otherwise(font)
    elif mode == "kerning":
        print(change_kerning(font))
    elif mode == "ligature":
        print(change_ligature(font))
    else:
        sys.exit(__doc__)
    font.save(sys.argv[2])


if __name__ == "__main__":
    main()
