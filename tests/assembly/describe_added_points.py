"""Lists what a font written by Ligrex added to the glyphs of the font it read.

    describe_added_points.py <input.ttf> <output.ttf>

Prints, glyph by glyph in glyph order, every point the written outline has
that the outline read has not (numbered as in the written glyph, composites
resolved), every component attached by other point numbers and every
component added; then every glyph added, with its metrics and points. Then
one line per problem: outline points read that are gone or moved, an
outline whose box moved against its left side bearing (the glyph would be
drawn elsewhere), an advance that changed, other changed components, and
maxp, head or hhea figures that the outlines do not give. Exits with 1 when
there is a problem.
"""

import os
import sys

from fontTools.ttLib import TTFont

# check_tables of the checker of rewritten fonts: maxp, head and hhea
# against the outlines.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "font"))
import check_rewritten_font as rewritten

lines = []
problems = rewritten.problems


def point(coordinate):
    return "(%d, %d)" % coordinate


def added_points(name, before, after, glyf_before, glyf_after):
    """The points of the written outline that the outline read lacks, in
    order; the points read must follow in their order."""
    old = list(before.getCoordinates(glyf_before)[0]) if before.numberOfContours else []
    new = list(after.getCoordinates(glyf_after)[0]) if after.numberOfContours else []
    kept = 0
    for number, coordinate in enumerate(new):
        if kept < len(old) and tuple(old[kept]) == tuple(coordinate):
            kept += 1
        else:
            lines.append("%s: point %d %s added" % (name, number, point(coordinate)))
    if kept != len(old):
        problems.append("%s: points of the outline read are gone or moved" % name)


def placement(component):
    if hasattr(component, "firstPt"):
        return ("points", component.firstPt, component.secondPt)
    return ("offset", component.x, component.y)


def compare_components(name, before, after):
    old, new = before.components, after.components
    if len(new) < len(old):
        problems.append("%s: components are gone" % name)
        return
    for index, (was, now) in enumerate(zip(old, new)):
        if was.glyphName != now.glyphName or placement(was)[0] != placement(now)[0] or \
                getattr(was, "transform", None) != getattr(now, "transform", None):
            problems.append("%s: component %d changed" % (name, index))
        elif placement(was) != placement(now):
            if placement(was)[0] == "points":
                lines.append("%s: component %d attached by points %d and %d instead of %d and %d" %
                             ((name, index) + placement(now)[1:] + placement(was)[1:]))
            else:
                problems.append("%s: component %d moved" % (name, index))
    for index in range(len(old), len(new)):
        component = new[index]
        kind, x, y = placement(component)
        if kind != "offset" or hasattr(component, "transform"):
            problems.append("%s: component %d added is not placed by an offset alone" % (name, index))
        lines.append("%s: component %d %s at %s added" % (name, index, component.glyphName, point((x, y))))


def main(input_path, output_path):
    before, after = TTFont(input_path), TTFont(output_path)
    order = before.getGlyphOrder()
    new_order = after.getGlyphOrder()
    if new_order[:len(order)] != order:
        problems.append("glyph names read differ")
        return
    rewritten.check_tables(after)
    glyf_before, glyf_after = before["glyf"], after["glyf"]
    for name in order:
        was, now = glyf_before[name], glyf_after[name]
        if was.isComposite() != now.isComposite():
            problems.append("%s: composite or not changed" % name)
            continue
        added_points(name, was, now, glyf_before, glyf_after)
        if was.isComposite():
            compare_components(name, was, now)
        metrics_was, metrics_now = before["hmtx"][name], after["hmtx"][name]
        if metrics_was[0] != metrics_now[0]:
            problems.append("%s: advance %d instead of %d" % (name, metrics_now[0], metrics_was[0]))
        if was.numberOfContours and was.xMin - metrics_was[1] != now.xMin - metrics_now[1]:
            problems.append("%s: outline moved by %d" %
                            (name, (was.xMin - metrics_was[1]) - (now.xMin - metrics_now[1])))
    for name in new_order[len(order):]:
        glyph = glyf_after[name]
        coordinates = glyph.getCoordinates(glyf_after)[0] if glyph.numberOfContours else []
        advance, bearing = after["hmtx"][name]
        lines.append("%s: glyph added with advance %d, left side bearing %d and points [%s]" %
                     (name, advance, bearing, ", ".join(point(tuple(c)) for c in coordinates)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    for line in lines + problems:
        print(line)
    sys.exit(1 if problems else 0)
