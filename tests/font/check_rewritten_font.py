"""Compares a font rewritten by Ligrex with the font it was read from.

    check_rewritten_font.py <input.ttf> <output.ttf>

The outlines, components, instructions, advance widths and glyph names must
be those of the input, and every outline must stay where it was drawn: a
glyph's left side bearing moves with the left edge of its box, so xMin minus
the bearing is what it was. Every glyph's box must be the exact box of its
outline, each edge truncated toward zero (within one unit where a component
is scaled, whose points are rounded to whole units as rasterizers round them
and fontTools does not); maxp, head and hhea must hold what
their outlines give. Prints one line per problem and exits with 1 when there
is any.
"""

import math
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

KEPT_COMPONENT_FLAGS = 0x1E04
IDENTITY = [[1, 0], [0, 1]]

problems = []


def problem(text):
    problems.append(text)


def instructions(glyph):
    program = getattr(glyph, "program", None)
    return None if program is None else bytes(program.getBytecode())


def component_record(component):
    if hasattr(component, "firstPt"):
        placement = ("points", component.firstPt, component.secondPt)
    else:
        placement = ("offset", component.x, component.y)
    return (component.glyphName, component.flags & KEPT_COMPONENT_FLAGS, placement,
            getattr(component, "transform", IDENTITY))


def compare_outline(name, before, after):
    if before.numberOfContours != after.numberOfContours:
        problem(f"{name}: {after.numberOfContours} contours instead of {before.numberOfContours}")
        return
    if before.isComposite():
        old = [component_record(c) for c in before.components]
        new = [component_record(c) for c in after.components]
        if old != new:
            problem(f"{name}: components {new} instead of {old}")
        # A composite keeps an empty program when it had one.
        if instructions(before) != instructions(after):
            problem(f"{name}: composite instructions differ")
    elif before.numberOfContours > 0:
        if before.coordinates != after.coordinates:
            problem(f"{name}: points differ")
        if list(before.endPtsOfContours) != list(after.endPtsOfContours):
            problem(f"{name}: contour ends differ")
        if [f & 1 for f in before.flags] != [f & 1 for f in after.flags]:
            problem(f"{name}: on-curve flags differ")
        if (instructions(before) or b"") != (instructions(after) or b""):
            problem(f"{name}: instructions differ")


def compare_metrics(name, glyph_before, glyph_after, metrics_before, metrics_after):
    if metrics_before[0] != metrics_after[0]:
        problem(f"{name}: advance {metrics_after[0]} instead of {metrics_before[0]}")
    if glyph_before.numberOfContours == 0:
        return
    # The stored boxes: the one read, and the one written.
    origin_before = glyph_before.xMin - metrics_before[1]
    origin_after = glyph_after.xMin - metrics_after[1]
    if origin_before != origin_after:
        problem(f"{name}: outline moved by {origin_before - origin_after} "
                f"(xMin {glyph_after.xMin}, lsb {metrics_after[1]})")


class RecordedGlyph(RecordingPen):
    def draw(self, pen):
        self.replay(pen)


class Outlines:
    """The outlines as stored, for BoundsPen: the glyph sets of fontTools
    would move each outline so that its xMin falls on the left side bearing.
    Each glyph is decoded into pen calls once, however many composites use it."""

    def __init__(self, glyf):
        self.glyf = glyf
        self.recordings = {}

    def __getitem__(self, name):
        recording = self.recordings.get(name)
        if recording is None:
            recording = RecordedGlyph()
            self.glyf[name].draw(recording, self.glyf)
            self.recordings[name] = recording
        return recording


def transformed(name, glyf, found):
    """Whether the glyph places a component with a scale or a rotation, at any
    depth."""
    if name not in found:
        glyph = glyf[name]
        found[name] = glyph.isComposite() and any(
            getattr(c, "transform", IDENTITY) != IDENTITY or transformed(c.glyphName, glyf, found)
            for c in glyph.components)
    return found[name]


def compare_box(name, glyph, outlines, rounded):
    pen = BoundsPen(outlines)
    outlines[name].draw(pen)
    if pen.bounds is None:
        if glyph.numberOfContours != 0 and (glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax) != (0, 0, 0, 0):
            problem(f"{name}: box of an outline without points is not zero")
        return
    box = (glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax)
    if rounded:
        wrong = any(abs(ours - exact) > 1 for ours, exact in zip(box, pen.bounds))
    else:
        wrong = any(ours != math.trunc(exact) for ours, exact in zip(box, pen.bounds))
    if wrong:
        problem(f"{name}: box {box} instead of {tuple(round(v, 2) for v in pen.bounds)}")


def component_depth(name, glyf, depths):
    """Our counting: a glyph drawn by itself has depth 1."""
    if name not in depths:
        glyph = glyf[name]
        if glyph.isComposite():
            depths[name] = 1 + max(component_depth(c.glyphName, glyf, depths) for c in glyph.components)
        else:
            depths[name] = 1
    return depths[name]


def check_tables(font):
    glyf = font["glyf"]
    order = font.getGlyphOrder()
    maxp, head, hhea = font["maxp"], font["head"], font["hhea"]
    fields = ["numGlyphs", "maxPoints", "maxContours", "maxCompositePoints", "maxCompositeContours",
              "maxComponentElements"]
    written_maxp = {field: getattr(maxp, field) for field in fields}
    written_head = (head.xMin, head.yMin, head.xMax, head.yMax)
    hhea_fields = ["advanceWidthMax", "minLeftSideBearing", "minRightSideBearing", "xMaxExtent"]
    written_hhea = {field: getattr(hhea, field) for field in hhea_fields}

    depths = {}
    depth = max((component_depth(n, glyf, depths) for n in order if glyf[n].isComposite()), default=0)
    if any(glyf[n].numberOfContours == 0 for n in order):
        depth = max(depth, 1)  # an empty glyph reports depth 1
    if maxp.maxComponentDepth != depth:
        problem(f"maxp maxComponentDepth {maxp.maxComponentDepth} instead of {depth}")
    largest_program = max(len(instructions(glyf[n]) or b"") for n in order)
    if maxp.maxSizeOfInstructions != largest_program:
        problem(f"maxp maxSizeOfInstructions {maxp.maxSizeOfInstructions} instead of {largest_program}")

    maxp.recalc(font)  # also sets the head box from the glyph boxes
    for field in fields:
        if written_maxp[field] != getattr(maxp, field):
            problem(f"maxp {field} {written_maxp[field]} instead of {getattr(maxp, field)}")
    if written_head != (head.xMin, head.yMin, head.xMax, head.yMax):
        problem(f"head box {written_head} instead of {(head.xMin, head.yMin, head.xMax, head.yMax)}")
    hhea.recalc(font)
    for field in hhea_fields:
        if written_hhea[field] != getattr(hhea, field):
            problem(f"hhea {field} {written_hhea[field]} instead of {getattr(hhea, field)}")


def main(input_path, output_path):
    before = TTFont(input_path)
    after = TTFont(output_path)
    order = before.getGlyphOrder()
    if after.getGlyphOrder() != order:
        problem("glyph names differ")
        return
    check_tables(after)
    glyf_before, glyf_after = before["glyf"], after["glyf"]
    outlines = Outlines(glyf_after)
    scaled = {}
    for name in order:
        glyph = glyf_after[name]
        compare_outline(name, glyf_before[name], glyph)
        compare_metrics(name, glyf_before[name], glyph, before["hmtx"][name], after["hmtx"][name])
        compare_box(name, glyph, outlines, transformed(name, glyf_after, scaled))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    for line in problems[:50]:
        print(line)
    if len(problems) > 50:
        print(f"... and {len(problems) - 50} more")
    sys.exit(1 if problems else 0)
