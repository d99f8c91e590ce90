"""Makes a small font with CFF outlines by fontTools' FontBuilder, for
compiling layout into and shaping text with:

    make_cff_font.py <font.otf> [name-keyed|cid-keyed|cff2]

Every glyph is a box of its own width; the characters of the glyphs with
standard names map to them. A CID-keyed font has the same glyphs in the same
order, named by CIDs 1, 2, ... (cid00001, ...); a CFF2 font keeps its names in
post, as variable fonts do.
"""

import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "font"))
from make_cff_fonts import makeCidKeyed  # noqa: E402

# Name, advance width, character.
GLYPHS = [
    (".notdef", 500, None),
    ("space", 250, " "),
    ("A", 600, "A"),
    ("V", 600, "V"),
    ("T", 550, "T"),
    ("a", 450, "a"),
    ("e", 480, "e"),
    ("o", 500, "o"),
    ("f", 300, "f"),
    ("i", 250, "i"),
    ("period", 200, "."),
    ("acutecomb", 0, "\u0301"),
    ("a.alt", 460, None),
    ("f_i", 520, None),
]


def box(width, cff2):
    pen = T2CharStringPen(None if cff2 else width, None, CFF2=cff2)
    if width:
        pen.moveTo((50, 0))
        pen.lineTo((width - 50, 0))
        pen.lineTo((width - 50, 500))
        pen.lineTo((50, 500))
        pen.closePath()
    else:
        # A mark: a small box left of its origin.
        pen.moveTo((-150, 600))
        pen.lineTo((-50, 600))
        pen.lineTo((-50, 700))
        pen.lineTo((-150, 700))
        pen.closePath()
    return pen.getCharString()


def main():
    path = sys.argv[1]
    kind = sys.argv[2] if len(sys.argv) > 2 else "name-keyed"
    cff2 = kind == "cff2"
    glyphs = GLYPHS
    if kind == "cid-keyed":
        # fontTools takes a CID-keyed font's CIDs from its glyph names.
        glyphs = [(".notdef", GLYPHS[0][1], None)] + [
            ("cid%05d" % cid, width, character) for cid, (_, width, character) in enumerate(GLYPHS[1:], 1)
        ]
    names = [name for name, _, _ in glyphs]
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({ord(character): name for name, _, character in glyphs if character})
    charStrings = {name: box(width, cff2) for name, width, _ in glyphs}
    if cff2:
        builder.setupCFF2(charStrings)
    else:
        builder.setupCFF("Test-CFF", {"FullName": "Test CFF"}, charStrings, {})
    if kind == "cid-keyed":
        makeCidKeyed(builder, len(names))
    builder.setupHorizontalMetrics({name: (width, 50 if width else -150) for name, width, _ in glyphs})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Test CFF", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost(keepGlyphNames=cff2)
    builder.save(path)


if __name__ == "__main__":
    main()
