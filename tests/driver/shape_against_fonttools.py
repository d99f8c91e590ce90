"""Compiles a feature file with fontTools' feature compiler over the font a
Ligrex source read, and shapes the same texts with both compiled fonts.

    shape_against_fonttools.py <input.ttf> <ligrex.ttf> <rules.fea> <texts>

fontTools loads the input font, drops its GSUB, GPOS and GDEF, compiles the
feature file and saves fonttools.ttf in the working directory. Each line of
the texts file is a text given as glyph names separated by spaces, each
glyph written as the lowest character the input font maps to it. Every text
is shaped by hb-shape with both fonts.

Prints each text that comes out otherwise, as its glyph names followed by
both outputs on indented lines, then one summary line; exits with 0 when
every text comes out alike and with 1 otherwise.
"""

import os
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont


def main():
    original, ours, rules, texts_path = sys.argv[1:5]
    font = TTFont(original)
    for tag in ("GSUB", "GPOS", "GDEF"):
        if tag in font:
            del font[tag]
    with open(rules, encoding="utf-8") as file:
        addOpenTypeFeaturesFromString(font, file.read(), filename=rules)
    font.save("fonttools.ttf")

    characters = {}
    for code, glyph in sorted(TTFont(original).getBestCmap().items()):
        characters.setdefault(glyph, chr(code))
    with open(texts_path, encoding="utf-8") as file:
        texts = [line.split() for line in file if line.strip()]
    unmapped = sorted({glyph for text in texts for glyph in text if glyph not in characters})
    if unmapped:
        sys.exit(f"no character maps to {', '.join(unmapped)}")
    with open("texts.txt", "w", encoding="utf-8") as file:
        file.write("".join("".join(characters[glyph] for glyph in text) + "\n" for text in texts))

    shaped = {}
    for name, path in (("Ligrex", ours), ("fontTools", "fonttools.ttf")):
        result = subprocess.run(["hb-shape", "--text-file=texts.txt", path], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, check=False)
        if result.returncode != 0:
            sys.exit(f"hb-shape fails on {os.path.basename(path)}: {result.stderr}")
        shaped[name] = result.stdout.splitlines()
        if len(shaped[name]) != len(texts):
            sys.exit(f"hb-shape gives {len(shaped[name])} lines for {len(texts)} texts")

    different = 0
    for text, line, other in zip(texts, shaped["Ligrex"], shaped["fontTools"]):
        if line != other:
            different += 1
            print(" ".join(text))
            print(f"    Ligrex:    {line}")
            print(f"    fontTools: {other}")
    print(f"{len(texts) - different} of {len(texts)} texts shaped alike")
    sys.exit(1 if different else 0)


if __name__ == "__main__":
    main()
