"""Makes fonts with a 'CFF ' table by fontTools' FontBuilder, one for each
way of storing a charset, saves each, reads it back and writes what the
font holds into a directory:

    make_cff_fonts.py <directory>

For each kind below, <kind>.cff is the bytes of the font's 'CFF ' table and
<kind>.txt says how the table stores its charset ("format 0", "predefined
1") on its first line, then gives the glyph order fontTools reads from the
font, a name a line. fontTools picks the smallest charset for a glyph order,
so the glyph orders are chosen to make it write each form.
"""

import os
import sys

from fontTools import cffLib
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont

STANDARD = cffLib.cffStandardStrings

KINDS = {
    # Names that are no standard strings, in no order of SIDs.
    "custom": [".notdef", "a", "a.alt", "f_i", "space", "uni0411", "A.sc"],
    # A run of standard strings, then new strings: two ranges.
    "ranges": [".notdef"] + STANDARD[1:51] + ["x.alt", "y.alt"],
    # A range of more than 256 glyphs.
    "long-ranges": [".notdef"] + STANDARD[1:301] + ["x.alt"],
    "iso-adobe": list(cffLib.cffISOAdobeStrings),
    "expert": list(cffLib.cffIExpertStrings),
    "expert-subset": list(cffLib.cffExpertSubsetStrings),
    "cid": [".notdef", "cid00300", "cid00002", "cid65535"],
    "cid-ranges": [".notdef"] + ["cid%05d" % cid for cid in range(1, 11)] + ["cid00300", "cid65535"],
}


def emptyGlyph():
    return T2CharStringPen(500, None).getCharString()


def makeCidKeyed(builder, glyphCount):
    """Turns the font's name-keyed Top DICT into a CID-keyed one: ROS, and
    one font dict in the FDArray that every glyph selects."""
    top = builder.font["CFF "].cff.topDictIndex[0]
    top.ROS = ("Adobe", "Identity", 0)
    top.CIDCount = 65536
    fontDict = cffLib.FontDict()
    fontDict.setCFF2(False)
    fontDict.Private = top.Private
    fdArray = cffLib.FDArrayIndex()
    fdArray.append(fontDict)
    fdSelect = cffLib.FDSelect(None, glyphCount, 3)
    for _ in range(glyphCount):
        fdSelect.append(0)
    top.FDArray = fdArray
    top.FDSelect = fdSelect
    top.CharStrings.fdArray = fdArray
    top.CharStrings.fdSelect = fdSelect
    del top.Private


def charsetForm(font):
    top = font["CFF "].cff.topDictIndex[0]
    offset = top.rawDict.get("charset", 0)
    if offset <= 2:
        return "predefined %d" % offset
    return "format %d" % font.getTableData("CFF ")[offset]


def make(kind, order, directory):
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({})
    builder.setupCFF("Test-" + kind, {}, {name: emptyGlyph() for name in order}, {})
    if kind.startswith("cid"):
        makeCidKeyed(builder, len(order))
    builder.setupHorizontalMetrics({name: (500, 0) for name in order})
    builder.setupHorizontalHeader()
    builder.setupMaxp()
    builder.setupPost()
    builder.setupNameTable({})
    builder.setupOS2()
    path = os.path.join(directory, kind + ".otf")
    builder.save(path)

    font = TTFont(path)
    with open(os.path.join(directory, kind + ".cff"), "wb") as table:
        table.write(font.getTableData("CFF "))
    with open(os.path.join(directory, kind + ".txt"), "w", encoding="utf-8") as text:
        text.write("\n".join([charsetForm(font)] + font.getGlyphOrder()) + "\n")


def main():
    for kind, order in KINDS.items():
        make(kind, order, sys.argv[1])


if __name__ == "__main__":
    main()
