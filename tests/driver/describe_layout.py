"""Prints the GSUB, GPOS and GDEF tables of a font as fontTools decodes them.

    describe_layout.py <font.ttf>

One line per script, feature and lookup of GSUB and GPOS, in table order,
with every subtable's format and content; then the glyph classes and mark
attachment classes of GDEF by glyph name in glyph order.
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
    return "type%d" % lookup_type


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
        subtables = "; ".join(substitution(lookup.LookupType, subtable) if tag == "GSUB" else
                              "type%d" % lookup.LookupType for subtable in lookup.SubTable)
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


font = TTFont(sys.argv[1])
describe_layout(font, "GSUB")
describe_layout(font, "GPOS")
gdef = font["GDEF"].table
print("GDEF")
print("  GlyphClassDef " + class_list(font, gdef.GlyphClassDef))
print("  AttachList %s, LigCaretList %s" % (present(gdef.AttachList), present(gdef.LigCaretList)))
print("  MarkAttachClassDef " + class_list(font, gdef.MarkAttachClassDef))
