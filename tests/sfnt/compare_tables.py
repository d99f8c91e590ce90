"""Compares the head, hhea, maxp, hmtx, loca and post tables of two fonts as
fontTools decodes them; the head checksum adjustment may differ. Exits 0 when
they agree, 1 and a list of differences otherwise."""

import sys

from fontTools.ttLib import TTFont

TAGS = ("head", "hhea", "maxp", "hmtx", "loca", "post")
# Bookkeeping of fontTools' own, not table fields.
IGNORED = {"tableTag", "checkSumAdjustment", "mapping", "extraNames"}


def decoded(path):
    font = TTFont(path, lazy=False)
    values = {"glyph names": font.getGlyphOrder()}
    for tag in TAGS:
        table = font[tag]
        if tag == "hmtx":
            values[tag] = dict(table.metrics)
        elif tag == "loca":
            values[tag] = list(table.locations)
        else:
            values[tag] = {key: value for key, value in vars(table).items() if key not in IGNORED}
    return values


def main(original, rewritten):
    before, after = decoded(original), decoded(rewritten)
    differences = [key for key in before if before[key] != after[key]]
    for key in differences:
        if isinstance(before[key], dict):
            for field in sorted(set(before[key]) | set(after[key]), key=str):
                if before[key].get(field) != after[key].get(field):
                    print(f"{key}.{field}: {before[key].get(field)!r} != {after[key].get(field)!r}")
        else:
            print(f"{key} differs")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
