#!/usr/bin/python3
"""The bytes of the layout tables Ligrex writes against those of fontTools'
feature compiler (feaLib) on the same rules, with the time each takes, side by
side in one run.

    bench/layout_bytes.py [build-directory] [rounds] [fonttools-rounds]

Cases over DejaVuSans: kerning by groups of 60 and of 120 classes a side,
about a third of the pairs of classes valued, with 100 exceptions; 3,000 bases
with anchors for 32 marks in two classes; 1,000 context rules by classes in 5
lookups, and 9,200 in 200 lookups; and the workloads of the other scripts:
10,000 and 50,000 kerning pairs of glyphs, 5,000 and 50,000 ligatures, 5,000
bases. Each case is compiled and checked as bench/large_tables.py does (the
generated rules read back where a reader exists, ots-sanitize, texts drawn
from the rules shaped alike by hb-shape with both fonts), then timed as that
script times its cases.
"""
import os
import sys
import tempfile
import unicodedata

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import large_tables as tables
from measuring import attachment_data, glyph_names, kerning_pairs, ligature_rules

# The goals: no more bytes than fontTools on any case, and at least this speed-up over its whole
# process on each.
SPEED_UP_GOAL = 30


def make_cases(font, names, characters):
    # Contexts are drawn among glyphs that have a character, so that texts can show them at work, and
    # that are no marks: shapers place marks that no rule places by the glyphs' boxes, which Ligrex
    # writes exactly where the font's own may be wider.
    shaped = [name for name in names
              if name in characters and not unicodedata.category(characters[name]).startswith("M")]
    return [
        ("kerning-60", "classpairs", tables.class_kerning(names, 60, 60), "kerning by 60 x 60 groups"),
        ("kerning-120", "classpairs", tables.class_kerning(names, 120, 120), "kerning by 120 x 120 groups"),
        ("marks-3000x32", "marks", attachment_data(font, names, 3000), "3000 bases, 32 marks in 2 classes"),
        ("contexts-5x200", "contexts", tables.class_contexts(shaped, 5, 200, 8, 1000),
         "1000 context rules by classes in 5 lookups"),
        ("contexts-200x46", "contexts", tables.class_contexts(shaped, 200, 46, 6, 9200),
         "9200 context rules by classes in 200 lookups"),
        ("pairs-10000", "pairs", [kerning_pairs(names, 10000, 400)], "10000 kerning pairs of glyphs"),
        ("pairs-50000", "pairs", [kerning_pairs(names, 50000, 1000)], "50000 kerning pairs of glyphs"),
        ("ligatures-5000", "ligatures", ligature_rules(names, 5000), "5000 ligatures"),
        ("ligatures-50000", "ligatures", ligature_rules(names, 50000), "50000 ligatures"),
        ("marks-5000x32", "marks", attachment_data(font, names, 5000), "5000 bases, 32 marks in 2 classes"),
    ]


def main():
    tables.require_tools()
    font = TTFont(tables.font_path)
    names = glyph_names(font)
    characters = tables.glyph_characters(font)
    cases = make_cases(font, names, characters)

    with tempfile.TemporaryDirectory() as directory:
        results, failed, sizes = tables.measure(cases, characters, directory)

    print(f"font: {os.path.basename(tables.font_path)}; medians of {tables.rounds} Ligrex rounds and "
          f"{tables.fonttools_rounds} fontTools round{'s' if tables.fonttools_rounds > 1 else ''}")
    print(f"{'case':16} {'Ligrex bytes':>13} {'fontTools':>10} {'ratio':>6} {'Ligrex ms':>10} "
          f"{'fontTools ms':>13} {'speed-up':>9}")
    bytes_met = speed_met = True
    for name, *_ in cases:
        ours, theirs = results.get((name, "Ligrex")), results.get((name, "fontTools"))
        ours_bytes, theirs_bytes = sizes.get((name, "Ligrex")), sizes.get((name, "fontTools"))
        row = f"{name:16} "
        row += f"{ours_bytes:13,} " if ours_bytes is not None else f"{'-':>13} "
        row += f"{theirs_bytes:10,} " if theirs_bytes is not None else f"{'-':>10} "
        if ours_bytes is not None and theirs_bytes:
            row += f"{ours_bytes / theirs_bytes:6.2f} "
            bytes_met &= ours_bytes <= theirs_bytes
        else:
            row += f"{'-':>6} "
            bytes_met = False
        row += f"{ours['wall'] * 1000:10.1f} " if ours else f"{'-':>10} "
        row += f"{theirs['wall'] * 1000:13.1f} " if theirs else f"{'-':>13} "
        if ours and theirs:
            speed_up = theirs["wall"] / ours["wall"]
            row += f"{speed_up:8.1f}x"
            speed_met &= speed_up >= SPEED_UP_GOAL
        else:
            row += f"{'-':>9}"
            speed_met = False
        for tool in ("Ligrex", "fontTools"):
            if (name, tool) in failed:
                row += f"  {tool} failed: {failed[name, tool]}"
        print(row)
    print("bytes: GSUB, GPOS and GDEF together; ratio: Ligrex / fontTools; ms: wall time of the whole process;")
    print("speed-up: fontTools / Ligrex, whole processes.")
    print(f"Goal: at most fontTools' bytes on every case: {'met' if bytes_met else 'not met'}")
    print(f"Goal: at least {SPEED_UP_GOAL}x faster than fontTools on every case: {'met' if speed_met else 'not met'}")


if __name__ == "__main__":
    main()
