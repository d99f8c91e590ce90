"""Prints the GSUB, GPOS and GDEF tables of a font as fontTools decodes them.

    describe_layout.py <font.ttf>

One line per script, feature and lookup of GSUB and GPOS, in table order,
with every subtable's format and content; then the glyph classes and mark
attachment classes of GDEF by glyph name in glyph order, and the carets of
each ligature in its LigCaretList, an x coordinate or ":point" for a contour
point. A table the font does not have is shown as "GSUB absent" (and so on).

A value record shows the fields its ValueFormat holds, in format order
("XPlacement=5,XAdvance=-80"), or "-" when the format holds none. Context
subtables list their Coverage glyphs per position as stored, the backtrack
nearest glyph first and "-" for no position, then their lookup records as
"sequence index->lookup index". Mark attachment subtables list each mark as
"glyph=class@x,y" and each base's anchors per class in brackets (a ligature
has a bracket per component); a contour-point anchor shows ":point" after its
coordinates.
"""

import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables


def keep_single_subst_format(table, raw_table, font, read=otTables.SingleSubst.postRead):
    # fontTools drops the format of a single substitution once decoded.
    table.SubstFormat = table.Format
    read(table, raw_table, font)


otTables.SingleSubst.postRead = keep_single_subst_format


def lang_sys(tag, system):
    required = "-" if system.ReqFeatureIndex == 0xFFFF else str(system.ReqFeatureIndex)
    features = " ".join(str(index) for index in system.FeatureIndex)
    return "%s[%s: %s]" % (tag, required, features)


def value_fields(record):
    if record is None:
        return "-"
    return ",".join("%s=%d" % field for field in vars(record).items()) or "-"


def glyph_list(coverage):
    return "[%s]" % " ".join(coverage.glyphs)


def glyph_lists(coverages):
    return " ".join(map(glyph_list, coverages)) or "-"


def context(subtable, lookup_records):
    if subtable.Format != 3:
        return "context format%d" % subtable.Format
    records = " ".join("%d->%d" % (record.SequenceIndex, record.LookupListIndex) for record in lookup_records)
    # The chaining formats alone keep the input apart from backtrack and lookahead.
    if hasattr(subtable, "InputCoverage"):
        return "chain3 backtrack %s input %s lookahead %s lookups %s" % (
            glyph_lists(subtable.BacktrackCoverage), glyph_lists(subtable.InputCoverage),
            glyph_lists(subtable.LookAheadCoverage), records)
    return "context3 input %s lookups %s" % (glyph_lists(subtable.Coverage), records)


def substitution(lookup_type, subtable):
    if lookup_type == 1:
        pairs = " ".join("%s>%s" % pair for pair in sorted(subtable.mapping.items()))
        return "single%d %s" % (subtable.SubstFormat, pairs)
    if lookup_type == 2:
        return "multiple " + " ".join(
            "%s>%s" % (glyph, ",".join(sequence)) for glyph, sequence in subtable.mapping.items())
    if lookup_type == 3:
        return "alternate " + " ".join(
            "%s>%s" % (glyph, ",".join(alternates)) for glyph, alternates in subtable.alternates.items())
    if lookup_type == 4:
        return "ligature " + " ".join(
            "%s>%s" % ("+".join([first] + ligature.Component), ligature.LigGlyph)
            for first, ligatures in subtable.ligatures.items() for ligature in ligatures)
    if lookup_type in (5, 6):
        return context(subtable, subtable.SubstLookupRecord)
    return "type%d" % lookup_type


def anchor(table):
    if table is None:
        return "-"
    text = "%d,%d" % (table.XCoordinate, table.YCoordinate)
    return text + ":%d" % table.AnchorPoint if table.Format == 2 else text


def mark_records(coverage, mark_array):
    return " ".join("%s=%d@%s" % (glyph, record.Class, anchor(record.MarkAnchor))
                    for glyph, record in zip(coverage.glyphs, mark_array.MarkRecord))


def anchor_row(anchors):
    return "[%s]" % " ".join(map(anchor, anchors))


def positioning(lookup_type, subtable):
    if lookup_type == 1 and subtable.Format == 1:
        return "single1 %s>%s" % (glyph_list(subtable.Coverage), value_fields(subtable.Value))
    if lookup_type == 1:
        return "single2 " + " ".join(
            "%s>%s" % (glyph, value_fields(value)) for glyph, value in zip(subtable.Coverage.glyphs, subtable.Value))
    if lookup_type == 2 and subtable.Format == 1:
        return "pair1 " + " ".join(
            "%s+%s>%s/%s" % (first, record.SecondGlyph, value_fields(getattr(record, "Value1", None)),
                             value_fields(getattr(record, "Value2", None)))
            for first, pair_set in zip(subtable.Coverage.glyphs, subtable.PairSet)
            for record in pair_set.PairValueRecord)
    if lookup_type == 3:
        return "cursive " + " ".join(
            "%s=%s/%s" % (glyph, anchor(record.EntryAnchor), anchor(record.ExitAnchor))
            for glyph, record in zip(subtable.Coverage.glyphs, subtable.EntryExitRecord))
    if lookup_type == 4:
        return "markbase classes %d marks %s bases %s" % (
            subtable.ClassCount, mark_records(subtable.MarkCoverage, subtable.MarkArray),
            " ".join("%s%s" % (glyph, anchor_row(record.BaseAnchor))
                     for glyph, record in zip(subtable.BaseCoverage.glyphs, subtable.BaseArray.BaseRecord)))
    if lookup_type == 5:
        return "marklig classes %d marks %s ligatures %s" % (
            subtable.ClassCount, mark_records(subtable.MarkCoverage, subtable.MarkArray),
            " ".join("%s%s" % (glyph, "".join(anchor_row(component.LigatureAnchor)
                                             for component in attach.ComponentRecord))
                     for glyph, attach in zip(subtable.LigatureCoverage.glyphs,
                                              subtable.LigatureArray.LigatureAttach)))
    if lookup_type == 6:
        return "markmark classes %d marks %s bases %s" % (
            subtable.ClassCount, mark_records(subtable.Mark1Coverage, subtable.Mark1Array),
            " ".join("%s%s" % (glyph, anchor_row(record.Mark2Anchor))
                     for glyph, record in zip(subtable.Mark2Coverage.glyphs, subtable.Mark2Array.Mark2Record)))
    if lookup_type in (7, 8):
        return context(subtable, subtable.PosLookupRecord)
    return "type%d format%d" % (lookup_type, subtable.Format)


def describe_layout(font, tag):
    if tag not in font:
        print(tag + " absent")
        return
    print(tag)
    table = font[tag].table
    for record in table.ScriptList.ScriptRecord:
        script = record.Script
        systems = []
        if script.DefaultLangSys is not None:
            systems.append(lang_sys("default", script.DefaultLangSys))
        systems += [lang_sys(language.LangSysTag.strip(), language.LangSys) for language in script.LangSysRecord]
        print("  script %s %s" % (record.ScriptTag.strip(), " ".join(systems)))
    for index, record in enumerate(table.FeatureList.FeatureRecord):
        print("  feature %d %s: %s" % (index, record.FeatureTag,
                                       " ".join(str(lookup) for lookup in record.Feature.LookupListIndex)))
    for index, lookup in enumerate(table.LookupList.Lookup):
        describe = substitution if tag == "GSUB" else positioning
        subtables = "; ".join(describe(lookup.LookupType, subtable) for subtable in lookup.SubTable)
        print("  lookup %d type %d flag %04X: %s" % (index, lookup.LookupType, lookup.LookupFlag, subtables))


def class_list(font, class_def):
    if class_def is None:
        return "none"
    if not class_def.classDefs:
        return "empty"
    glyphs = sorted(class_def.classDefs.items(), key=lambda item: font.getGlyphID(item[0]))
    return " ".join("%s=%d" % item for item in glyphs)


def present(table):
    return "none" if table is None else "present"


def describe_gdef(font):
    if "GDEF" not in font:
        print("GDEF absent")
        return
    gdef = font["GDEF"].table
    print("GDEF")
    print("  GlyphClassDef " + class_list(font, gdef.GlyphClassDef))
    print("  AttachList %s, LigCaretList %s" % (present(gdef.AttachList), present(gdef.LigCaretList)))
    if gdef.LigCaretList is not None:
        for glyph, ligature in zip(gdef.LigCaretList.Coverage.glyphs, gdef.LigCaretList.LigGlyph):
            print("  carets %s: %s" % (glyph, " ".join(
                ":%d" % value.CaretValuePoint if value.Format == 2 else str(value.Coordinate)
                for value in ligature.CaretValue)))
    print("  MarkAttachClassDef " + class_list(font, gdef.MarkAttachClassDef))


font = TTFont(sys.argv[1])
describe_layout(font, "GSUB")
describe_layout(font, "GPOS")
describe_gdef(font)
