"""Prints a digest of the GSUB, GPOS and GDEF tables of a font as fontTools decodes them.

    digest_layout.py <font.ttf>

For GSUB and GPOS: a line per script with its language systems, a line per
feature, a line per lookup, and under it a line per subtable: its kind, how
many substitutions, rules, pairs, glyphs or marks it holds, and the sum of
every number in it: glyph ids, classes (and glyph id times class for class
definitions), value record fields, anchor coordinates and contour points,
lookup record fields. Extension subtables show the subtable they hold. A
rule's input counts its first glyph or class, that of its rule set. For
GDEF: the classed glyphs of both class definitions, with the sum of glyph id
times class, and the mark glyph sets.
"""

import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
gid = font.getGlyphID


def glyphs_sum(glyphs):
    return sum(gid(glyph) for glyph in glyphs)


def classes_sum(class_def):
    if class_def is None:
        return 0
    return sum(gid(glyph) * value for glyph, value in class_def.classDefs.items())


def value_sum(record):
    if record is None:
        return 0
    return sum(getattr(record, field, 0) for field in ("XPlacement", "YPlacement", "XAdvance", "YAdvance"))


def anchor_sum(anchor):
    if anchor is None:
        return 0
    return anchor.XCoordinate + anchor.YCoordinate + getattr(anchor, "AnchorPoint", 0)


def records_sum(records):
    return sum(record.SequenceIndex + record.LookupListIndex for record in records)


def first(table, *names):
    for name in names:
        if hasattr(table, name):
            return getattr(table, name)
    return None


def context(subtable):
    records = lambda rule: first(rule, "SubstLookupRecord", "PosLookupRecord") or []
    if subtable.Format == 3:
        coverages = ((first(subtable, "BacktrackCoverage") or []) + first(subtable, "InputCoverage", "Coverage") +
                     (first(subtable, "LookAheadCoverage") or []))
        return "context3 %d %d" % (len(coverages), sum(glyphs_sum(coverage.glyphs) for coverage in coverages) +
                                   records_sum(records(subtable)))
    total = glyphs_sum(subtable.Coverage.glyphs)
    for name in ("BacktrackClassDef", "InputClassDef", "LookAheadClassDef", "ClassDef"):
        total += classes_sum(getattr(subtable, name, None))
    sets = first(subtable, "SubRuleSet", "SubClassSet", "PosRuleSet", "PosClassSet", "ChainSubRuleSet",
                 "ChainSubClassSet", "ChainPosRuleSet", "ChainPosClassSet")
    count = 0
    for index, rule_set in enumerate(sets):
        if rule_set is None:
            continue
        start = gid(subtable.Coverage.glyphs[index]) if subtable.Format == 1 else index
        for rule in first(rule_set, "SubRule", "SubClassRule", "PosRule", "PosClassRule", "ChainSubRule",
                          "ChainSubClassRule", "ChainPosRule", "ChainPosClassRule"):
            count += 1
            number = gid if subtable.Format == 1 else int
            sequences = ((first(rule, "Backtrack") or []) + first(rule, "Input", "Class") +
                         (first(rule, "LookAhead") or []))
            total += start + sum(number(item) for item in sequences) + records_sum(records(rule))
    return "context%d %d %d" % (subtable.Format, count, total)


def substitution(lookup_type, subtable):
    if lookup_type == 1:
        return "single %d %d" % (len(subtable.mapping), sum(gid(a) + gid(b) for a, b in subtable.mapping.items()))
    if lookup_type in (2, 3):
        mapping = subtable.mapping if lookup_type == 2 else subtable.alternates
        return "%s %d %d" % ("multiple" if lookup_type == 2 else "alternate", len(mapping),
                             sum(gid(glyph) + glyphs_sum(out) for glyph, out in mapping.items()))
    if lookup_type == 4:
        ligatures = [(glyph, ligature) for glyph, items in subtable.ligatures.items() for ligature in items]
        return "ligature %d %d" % (len(ligatures), sum(
            gid(glyph) + glyphs_sum(ligature.Component) + gid(ligature.LigGlyph) for glyph, ligature in ligatures))
    if lookup_type in (5, 6):
        return context(subtable)
    if lookup_type == 8:
        coverages = subtable.BacktrackCoverage + subtable.LookAheadCoverage
        return "reverse %d %d" % (len(subtable.Substitute),
                                  sum(glyphs_sum(coverage.glyphs) for coverage in coverages) +
                                  glyphs_sum(subtable.Coverage.glyphs) + glyphs_sum(subtable.Substitute))
    return "unknown"


def marks(coverage, mark_array):
    return sum(gid(glyph) + record.Class + anchor_sum(record.MarkAnchor)
               for glyph, record in zip(coverage.glyphs, mark_array.MarkRecord))


def positioning(lookup_type, subtable):
    if lookup_type == 1:
        values = subtable.Value if subtable.Format == 2 else [subtable.Value] * len(subtable.Coverage.glyphs)
        return "single %d %d" % (len(subtable.Coverage.glyphs),
                                 glyphs_sum(subtable.Coverage.glyphs) + sum(map(value_sum, values)))
    if lookup_type == 2 and subtable.Format == 1:
        pairs = [(glyph, record) for glyph, pair_set in zip(subtable.Coverage.glyphs, subtable.PairSet)
                 for record in pair_set.PairValueRecord]
        return "pair1 %d %d" % (len(pairs), sum(
            gid(glyph) + gid(record.SecondGlyph) + value_sum(getattr(record, "Value1", None)) +
            value_sum(getattr(record, "Value2", None)) for glyph, record in pairs))
    if lookup_type == 2:
        records = [record for class1 in subtable.Class1Record for record in class1.Class2Record]
        return "pair2 %d %d" % (subtable.Class1Count * subtable.Class2Count, glyphs_sum(subtable.Coverage.glyphs) +
                                classes_sum(subtable.ClassDef1) + classes_sum(subtable.ClassDef2) +
                                sum(value_sum(getattr(record, "Value1", None)) +
                                    value_sum(getattr(record, "Value2", None)) for record in records))
    if lookup_type == 3:
        return "cursive %d %d" % (len(subtable.Coverage.glyphs), sum(
            gid(glyph) + anchor_sum(record.EntryAnchor) + anchor_sum(record.ExitAnchor)
            for glyph, record in zip(subtable.Coverage.glyphs, subtable.EntryExitRecord)))
    if lookup_type in (4, 6):
        if lookup_type == 4:
            mark_coverage, mark_array, base_coverage = subtable.MarkCoverage, subtable.MarkArray, subtable.BaseCoverage
            bases = [record.BaseAnchor for record in subtable.BaseArray.BaseRecord]
        else:
            mark_coverage, mark_array = subtable.Mark1Coverage, subtable.Mark1Array
            base_coverage = subtable.Mark2Coverage
            bases = [record.Mark2Anchor for record in subtable.Mark2Array.Mark2Record]
        return "mark %d %d %d" % (
            len(mark_coverage.glyphs), len(base_coverage.glyphs),
            marks(mark_coverage, mark_array) +
            sum(gid(glyph) + sum(map(anchor_sum, anchors)) for glyph, anchors in zip(base_coverage.glyphs, bases)))
    if lookup_type == 5:
        attachments = subtable.LigatureArray.LigatureAttach
        return "marklig %d %d %d %d" % (
            len(subtable.MarkCoverage.glyphs), len(subtable.LigatureCoverage.glyphs),
            sum(len(attach.ComponentRecord) for attach in attachments),
            marks(subtable.MarkCoverage, subtable.MarkArray) +
            sum(gid(glyph) + sum(anchor_sum(anchor) for component in attach.ComponentRecord
                                 for anchor in component.LigatureAnchor)
                for glyph, attach in zip(subtable.LigatureCoverage.glyphs, attachments)))
    if lookup_type in (7, 8):
        return context(subtable)
    return "unknown"


def lang_sys(system):
    return "%d:%s" % (system.ReqFeatureIndex, ",".join(map(str, system.FeatureIndex)))


def digest_layout(tag):
    if tag not in font:
        print(tag + " absent")
        return
    print(tag)
    table = font[tag].table
    for record in table.ScriptList.ScriptRecord:
        script = record.Script
        systems = ["default=" + lang_sys(script.DefaultLangSys)] if script.DefaultLangSys is not None else []
        systems += ["%s=%s" % (language.LangSysTag, lang_sys(language.LangSys)) for language in script.LangSysRecord]
        print("script %s %s" % (record.ScriptTag, " ".join(systems)))
    for record in table.FeatureList.FeatureRecord:
        feature = record.Feature
        print("feature %s %d %s" % (record.FeatureTag, feature.FeatureParams is not None,
                                    ",".join(map(str, feature.LookupListIndex))))
    extension = 7 if tag == "GSUB" else 9
    describe = substitution if tag == "GSUB" else positioning
    for index, lookup in enumerate(table.LookupList.Lookup):
        subtables = lookup.SubTable
        lookup_type = lookup.LookupType
        if lookup_type == extension and subtables:
            lookup_type = subtables[0].ExtensionLookupType
            subtables = [subtable.ExtSubTable for subtable in subtables]
        filtering = " filter %d" % lookup.MarkFilteringSet if lookup.LookupFlag & 0x10 else ""
        print("lookup %d type %d flag %d%s extension %d subtables %d" % (
            index, lookup_type, lookup.LookupFlag, filtering, lookup.LookupType == extension, len(subtables)))
        for subtable in subtables:
            print("  " + describe(lookup_type, subtable))


def digest_gdef():
    if "GDEF" not in font:
        print("GDEF absent")
        return
    gdef = font["GDEF"].table
    for name in ("GlyphClassDef", "MarkAttachClassDef"):
        class_def = getattr(gdef, name)
        classed = [value for value in class_def.classDefs.values() if value] if class_def else []
        print("%s %d %d" % (name, len(classed), classes_sum(class_def)))
    print("AttachList %d LigCaretList %d" % (gdef.AttachList is not None, gdef.LigCaretList is not None))
    sets = gdef.MarkGlyphSetsDef.Coverage if getattr(gdef, "MarkGlyphSetsDef", None) else []
    print("MarkGlyphSets %d %d" % (len(sets), sum(glyphs_sum(coverage.glyphs) for coverage in sets)))


digest_layout("GSUB")
digest_layout("GPOS")
digest_gdef()
