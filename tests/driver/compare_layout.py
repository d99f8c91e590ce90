"""Compares what the GSUB, GPOS and GDEF tables of two fonts do, not how they
store it: the second font must lay out text exactly as the first.

    compare_layout.py <original.ttf> <recompiled.ttf>

Exits with 0 and one summary line when the layouts are equivalent; otherwise
prints every difference, with a few examples each, and exits with 1.

Lookups are compared by their reach: those that a feature of some language
system reaches, directly or through the lookup records of context rules, in
LookupList order. The recompiled font must have as many reachable lookups as
the original; the n-th of one is compared with the n-th of the other, and
lookups that nothing reaches are left out on both sides. Each difference
names the lookup by its index in the original font and the features that use
it.

A pair of lookups is equal when
- their types are (extension lookups unwrapped) and their LookupFlags are,
  the mark attachment class compared as the glyphs that class holds in each
  font's GDEF, and the mark filtering set as its glyphs;
- their rules act alike: subtables may be split, merged or written in another
  format. Each type is reduced to what a shaper does with it:
  - single, multiple and alternate substitution, single positioning and
    cursive attachment: a map from glyph to what it gets, where the first
    subtable that covers a glyph decides (a zero adjustment is no adjustment);
  - ligature substitution: per first glyph, the ligatures that can apply;
    one whose components begin with those of an earlier ligature of the same
    first glyph never does;
  - pair positioning: the adjustment of each pair of glyphs; a class subtable
    that covers the first glyph decides every pair it begins (class 0 of the
    second ClassDef being every glyph it leaves out), a glyph subtable only
    the pairs it lists, and the pairs left to the next subtable;
  - mark attachment: per mark and base (or ligature, by component) the two
    anchors of the first subtable that covers both and has an anchor on the
    base for the mark's class;
  - context and chaining context rules of any format: per first glyph, the
    rules tried in order, each as the glyph sets of its backtrack (in text
    order), input and lookahead positions, class formats expanded through
    their ClassDefs, and its lookup records, the lookups named by their place
    among the reachable ones (a rule that repeats an earlier one is left out);
  - reverse chaining substitution: per glyph, its context and substitute.
- Features: for every script and language tag of either font, and no
  language, each table's language system is chosen as a shaper chooses it (a
  missing script falls back to DFLT, dflt, then latn; a missing language to
  the dflt language system, then the default one), and must hold the same
  features, each as its tag and the lookups it applies. The required feature
  is compared by its lookups alone: a tag such as " RQD" cannot be written
  in a source. Feature variations are not looked at.
- GDEF: the glyph classes 1 to 4 of every glyph, and the carets of every
  ligature in their order: an x coordinate (its device table not looked at)
  or a contour point number. A ligature without carets has none to compare.
  Attachment points are not compared: a source cannot give them.
"""

import sys

from fontTools.ttLib import TTFont

TABLES = ("GSUB", "GPOS")
EXTENSION = {"GSUB": 7, "GPOS": 9}
CONTEXT_TYPES = {"GSUB": (5, 6), "GPOS": (7, 8)}
TYPE_NAMES = {
    "GSUB": {1: "single", 2: "multiple", 3: "alternate", 4: "ligature", 5: "context", 6: "chaining context",
             8: "reverse chaining"},
    "GPOS": {1: "single", 2: "pair", 3: "cursive", 4: "mark to base", 5: "mark to ligature", 6: "mark to mark",
             7: "context", 8: "chaining context"},
}
EXAMPLES = 3


class Glyphs:
    """Glyph sets as small numbers shared by both fonts, so that rules compare as tuples of numbers."""

    def __init__(self):
        self.numbers = {}
        self.sets = []

    def number(self, glyphs):
        glyphs = frozenset(glyphs)
        number = self.numbers.get(glyphs)
        if number is None:
            number = self.numbers[glyphs] = len(self.sets)
            self.sets.append(glyphs)
        return number

    def show(self, number):
        glyphs = sorted(self.sets[number])
        if len(glyphs) == 1:
            return glyphs[0]
        if len(glyphs) <= 6:
            return "[%s]" % " ".join(glyphs)
        return "[%d glyphs: %s ...]" % (len(glyphs), " ".join(glyphs[:4]))


GLYPH_SETS = Glyphs()


class Font:
    def __init__(self, path):
        self.path = path
        self.font = TTFont(path)
        self.glyph_order = self.font.getGlyphOrder()
        self.tables = {tag: self.font[tag].table if tag in self.font else None for tag in TABLES}
        self.gdef = self.font["GDEF"].table if "GDEF" in self.font else None
        self.reachable = {tag: reachable_lookups(tag, self.tables[tag]) for tag in TABLES}
        # Each reachable lookup's place among them: how lookups are named across the fonts.
        self.rank = {tag: {index: rank for rank, index in enumerate(self.reachable[tag])} for tag in TABLES}
        self._class_zero = {}

    def lookups(self, tag):
        table = self.tables[tag]
        return table.LookupList.Lookup if table is not None and table.LookupList is not None else []

    def class_zero(self, class_def):
        """The glyphs a ClassDef gives no class."""
        key = id(class_def)
        if key not in self._class_zero:
            given = class_def.classDefs if class_def is not None else {}
            self._class_zero[key] = (class_def, GLYPH_SETS.number(g for g in self.glyph_order if g not in given))
        return self._class_zero[key][1]

    def class_members(self, class_def):
        """Class number -> glyph set number, class 0 included."""
        members = {}
        for glyph, number in (class_def.classDefs.items() if class_def is not None else ()):
            members.setdefault(number, []).append(glyph)
        result = {number: GLYPH_SETS.number(glyphs) for number, glyphs in members.items()}
        result[0] = self.class_zero(class_def)
        return result

    def mark_attachment_class(self, number):
        if number == 0:
            return None
        class_def = self.gdef.MarkAttachClassDef if self.gdef is not None else None
        glyphs = [g for g, c in class_def.classDefs.items() if c == number] if class_def is not None else []
        return GLYPH_SETS.number(glyphs)

    def mark_filtering_set(self, index):
        sets = getattr(self.gdef, "MarkGlyphSetsDef", None) if self.gdef is not None else None
        if sets is None or index is None or index >= len(sets.Coverage):
            return "missing mark glyph set %s" % index
        return GLYPH_SETS.number(sets.Coverage[index].glyphs)

    def glyph_classes(self):
        class_def = self.gdef.GlyphClassDef if self.gdef is not None else None
        if class_def is None:
            return {}
        return {glyph: number for glyph, number in class_def.classDefs.items() if 1 <= number <= 4}

    def ligature_carets(self):
        carets = self.gdef.LigCaretList if self.gdef is not None else None
        if carets is None:
            return {}
        result = {}
        for glyph, ligature in zip(carets.Coverage.glyphs, carets.LigGlyph):
            values = tuple("<: %d>" % value.CaretValuePoint if value.Format == 2 else str(value.Coordinate)
                           for value in ligature.CaretValue)
            if values:
                result[glyph] = values
        return result


def unwrap(tag, lookup):
    """The lookup's type and subtables, through extension subtables."""
    if lookup.LookupType != EXTENSION[tag]:
        return lookup.LookupType, list(lookup.SubTable)
    subtables = [subtable.ExtSubTable for subtable in lookup.SubTable]
    kind = lookup.SubTable[0].ExtensionLookupType if lookup.SubTable else 0
    return kind, subtables


def lang_systems(table):
    if table is None or table.ScriptList is None:
        return
    for record in table.ScriptList.ScriptRecord:
        if record.Script.DefaultLangSys is not None:
            yield record.Script.DefaultLangSys
        for language in record.Script.LangSysRecord:
            yield language.LangSys


def feature_indices(system):
    indices = list(system.FeatureIndex)
    if system.ReqFeatureIndex != 0xFFFF:
        indices.append(system.ReqFeatureIndex)
    return indices


def record_lookup_indices(tag, subtable):
    """The lookup indices of every lookup record of a context subtable."""
    name = "SubstLookupRecord" if tag == "GSUB" else "PosLookupRecord"
    for rule in context_rule_objects(tag, subtable):
        for record in getattr(rule, name, None) or []:
            yield record.LookupListIndex


def reachable_lookups(tag, table):
    """The indices of the lookups that some language system reaches, in LookupList order."""
    if table is None or table.LookupList is None:
        return []
    lookups = table.LookupList.Lookup
    features = table.FeatureList.FeatureRecord if table.FeatureList is not None else []
    pending = []
    for system in lang_systems(table):
        for index in feature_indices(system):
            if index < len(features):
                pending += features[index].Feature.LookupListIndex
    reached = set()
    while pending:
        index = pending.pop()
        if index in reached or index >= len(lookups):
            continue
        reached.add(index)
        kind, subtables = unwrap(tag, lookups[index])
        if kind in CONTEXT_TYPES[tag]:
            for subtable in subtables:
                pending += record_lookup_indices(tag, subtable)
    return sorted(reached)


# Context subtables. fontTools names their parts after the table and the format.

def context_names(tag, subtable):
    chain = "Chain" if type(subtable).__name__.startswith("Chain") else ""
    return chain, "Sub" if tag == "GSUB" else "Pos"


def context_rule_objects(tag, subtable):
    chain, kind = context_names(tag, subtable)
    if subtable.Format == 1:
        for rule_set in getattr(subtable, "%s%sRuleSet" % (chain, kind)) or []:
            yield from (getattr(rule_set, "%s%sRule" % (chain, kind)) or []) if rule_set is not None else []
    elif subtable.Format == 2:
        for class_set in getattr(subtable, "%s%sClassSet" % (chain, kind)) or []:
            yield from (getattr(class_set, "%s%sClassRule" % (chain, kind)) or []) if class_set is not None else []
    else:
        yield subtable


def lookup_records(tag, holder, font):
    """A rule's lookup records, each lookup as its place among the reachable lookups."""
    name = "SubstLookupRecord" if tag == "GSUB" else "PosLookupRecord"
    return tuple((record.SequenceIndex, font.rank[tag].get(record.LookupListIndex, ("unreached", record.LookupListIndex)))
                 for record in getattr(holder, name, None) or [])


def context_rules(tag, subtables, font):
    """First glyph -> the rules tried for it in order, each (backtrack, rest of input, lookahead,
    records) with glyph set numbers; the backtrack in text order."""
    rules = {}
    single = lambda glyph: GLYPH_SETS.number((glyph,))
    for subtable in subtables:
        chain, kind = context_names(tag, subtable)
        if subtable.Format == 1:
            rule_sets = getattr(subtable, "%s%sRuleSet" % (chain, kind)) or []
            for glyph, rule_set in zip(subtable.Coverage.glyphs, rule_sets):
                for rule in (getattr(rule_set, "%s%sRule" % (chain, kind)) or []) if rule_set is not None else []:
                    rules.setdefault(glyph, []).append((
                        tuple(single(g) for g in reversed(getattr(rule, "Backtrack", None) or [])),
                        tuple(single(g) for g in rule.Input),
                        tuple(single(g) for g in getattr(rule, "LookAhead", None) or []),
                        lookup_records(tag, rule, font)))
        elif subtable.Format == 2:
            if chain:
                backtrack_classes = font.class_members(subtable.BacktrackClassDef)
                input_def = subtable.InputClassDef
                lookahead_classes = font.class_members(subtable.LookAheadClassDef)
            else:
                backtrack_classes = lookahead_classes = {}
                input_def = subtable.ClassDef
            input_classes = font.class_members(input_def)
            members = lambda classes, number: classes.get(number, GLYPH_SETS.number(()))
            class_sets = getattr(subtable, "%s%sClassSet" % (chain, kind)) or []
            by_class = {}
            for number, class_set in enumerate(class_sets):
                class_rules = (getattr(class_set, "%s%sClassRule" % (chain, kind)) or []) \
                    if class_set is not None else []
                by_class[number] = [(
                    tuple(members(backtrack_classes, c) for c in reversed(getattr(rule, "Backtrack", None) or [])),
                    tuple(members(input_classes, c) for c in (rule.Input if chain else rule.Class)),
                    tuple(members(lookahead_classes, c) for c in getattr(rule, "LookAhead", None) or []),
                    lookup_records(tag, rule, font)) for rule in class_rules]
            given = input_def.classDefs if input_def is not None else {}
            for glyph in subtable.Coverage.glyphs:
                found = by_class.get(given.get(glyph, 0))
                if found:
                    rules.setdefault(glyph, []).extend(found)
        else:
            if chain:
                backtrack, inputs, lookahead = \
                    subtable.BacktrackCoverage, subtable.InputCoverage, subtable.LookAheadCoverage
            else:
                backtrack, inputs, lookahead = [], subtable.Coverage, []
            if not inputs:
                continue
            rule = (tuple(GLYPH_SETS.number(c.glyphs) for c in reversed(backtrack)),
                    tuple(GLYPH_SETS.number(c.glyphs) for c in inputs[1:]),
                    tuple(GLYPH_SETS.number(c.glyphs) for c in lookahead),
                    lookup_records(tag, subtable, font))
            for glyph in inputs[0].glyphs:
                rules.setdefault(glyph, []).append(rule)
    # A rule that repeats an earlier one of its first glyph never applies.
    return {glyph: tuple(dict.fromkeys(found)) for glyph, found in rules.items()}


def show_rule(rule, name_lookup):
    backtrack, inputs, lookahead, records = rule
    parts = []
    if backtrack:
        parts.append("(%s)" % " ".join(map(GLYPH_SETS.show, backtrack)))
    parts.append("* " + " ".join(map(GLYPH_SETS.show, inputs)))
    if lookahead:
        parts.append("(%s)" % " ".join(map(GLYPH_SETS.show, lookahead)))
    parts.append("; " + ", ".join("%d->%s" % (index, name_lookup(rank)) for index, rank in records))
    return " ".join(parts)


def reverse_rules(subtables):
    rules = {}
    for subtable in subtables:
        backtrack = tuple(GLYPH_SETS.number(c.glyphs) for c in reversed(subtable.BacktrackCoverage))
        lookahead = tuple(GLYPH_SETS.number(c.glyphs) for c in subtable.LookAheadCoverage)
        for glyph, substitute in zip(subtable.Coverage.glyphs, subtable.Substitute):
            rules.setdefault(glyph, []).append((backtrack, lookahead, substitute))
    return {glyph: tuple(dict.fromkeys(found)) for glyph, found in rules.items()}


# Substitution and positioning rules.

def first_wins(subtables, items):
    result = {}
    for subtable in subtables:
        for glyph, value in items(subtable):
            result.setdefault(glyph, value)
    return result


def ligatures(subtables):
    """First glyph -> {components: ligature} of the ligatures that can apply."""
    result = {}
    for subtable in subtables:
        for first, found in subtable.ligatures.items():
            live = result.setdefault(first, {})
            for ligature in found:
                components = tuple(ligature.Component)
                if not any(components[:length] in live for length in range(len(components) + 1)):
                    live[components] = ligature.LigGlyph
    return result


def value(record):
    if record is None:
        return (0, 0, 0, 0)
    return tuple(getattr(record, name, 0) or 0 for name in ("XPlacement", "YPlacement", "XAdvance", "YAdvance"))


NO_PAIR = ((0, 0, 0, 0), (0, 0, 0, 0))


def single_adjustments(subtables):
    def items(subtable):
        if subtable.Format == 1:
            return ((glyph, value(subtable.Value)) for glyph in subtable.Coverage.glyphs)
        return zip(subtable.Coverage.glyphs, map(value, subtable.Value))
    return {glyph: adjustment for glyph, adjustment in first_wins(subtables, items).items()
            if adjustment != (0, 0, 0, 0)}


def pair_adjustments(subtables, font):
    """First glyph -> {second glyph: (first value, second value)} of the pairs adjusted. The maps
    that a class subtable gives all first glyphs of a class are one object, shared."""
    listed = {}   # first glyph -> the pairs glyph subtables decide, zero or not
    decided = {}  # first glyph -> the pairs of the class subtable that decides the rest
    rows = {}
    for subtable in subtables:
        if subtable.Format == 1:
            for first, pair_set in zip(subtable.Coverage.glyphs, subtable.PairSet):
                if first in decided:
                    continue
                pairs = listed.setdefault(first, {})
                for record in pair_set.PairValueRecord:
                    pairs.setdefault(record.SecondGlyph,
                                     (value(getattr(record, "Value1", None)), value(getattr(record, "Value2", None))))
        elif subtable.Format == 2:
            first_classes = subtable.ClassDef1.classDefs if subtable.ClassDef1 is not None else {}
            for first in subtable.Coverage.glyphs:
                number = first_classes.get(first, 0)
                if first in decided or number >= subtable.Class1Count:
                    continue
                key = (id(subtable), number)
                if key not in rows:
                    rows[key] = class_row(subtable, number, font)
                decided[first] = rows[key]
    result = {}
    for first in set(listed) | set(decided):
        own, row = listed.get(first, {}), decided.get(first, {})
        if not own:
            if row:
                result[first] = row
            continue
        pairs = {second: values for second, values in row.items() if second not in own}
        pairs.update((second, values) for second, values in own.items() if values != NO_PAIR)
        if pairs:
            result[first] = pairs
    return result


def class_row(subtable, number, font):
    """{second glyph: values} of one row of a class pair subtable, non-zero values only."""
    second_classes = font.class_members(subtable.ClassDef2)
    row = {}
    for second_class, record in enumerate(subtable.Class1Record[number].Class2Record):
        values = (value(getattr(record, "Value1", None)), value(getattr(record, "Value2", None)))
        if values != NO_PAIR and second_class in second_classes:
            row.update(dict.fromkeys(GLYPH_SETS.sets[second_classes[second_class]], values))
    return row


def anchor(table):
    if table is None:
        return None
    if getattr(table, "Format", 1) == 2:
        return (table.XCoordinate, table.YCoordinate, table.AnchorPoint)
    return (table.XCoordinate, table.YCoordinate)


def cursive_attachments(subtables):
    return first_wins(subtables, lambda subtable: (
        (glyph, (anchor(record.EntryAnchor), anchor(record.ExitAnchor)))
        for glyph, record in zip(subtable.Coverage.glyphs, subtable.EntryExitRecord)))


def mark_attachments(kind, subtables):
    """Mark -> {base: (mark anchor, base anchor)}; for ligatures the base anchor is the tuple of the
    anchors per component (the last one standing for all those after it)."""
    parts = []
    for subtable in subtables:
        if kind == 4:
            marks, array = subtable.MarkCoverage, subtable.MarkArray
            bases = dict(zip(subtable.BaseCoverage.glyphs, (r.BaseAnchor for r in subtable.BaseArray.BaseRecord)))
        elif kind == 6:
            marks, array = subtable.Mark1Coverage, subtable.Mark1Array
            bases = dict(zip(subtable.Mark2Coverage.glyphs, (r.Mark2Anchor for r in subtable.Mark2Array.Mark2Record)))
        else:
            marks, array = subtable.MarkCoverage, subtable.MarkArray
            bases = dict(zip(subtable.LigatureCoverage.glyphs,
                             ([component.LigatureAnchor for component in attach.ComponentRecord]
                              for attach in subtable.LigatureArray.LigatureAttach)))
        mark_records = dict(zip(marks.glyphs, array.MarkRecord))
        parts.append((mark_records, bases))

    result = {}
    for mark in {mark for mark_records, _ in parts for mark in mark_records}:
        covering = [(mark_records[mark].Class, anchor(mark_records[mark].MarkAnchor), bases)
                    for mark_records, bases in parts if mark in mark_records]
        attached = {}
        for base in {base for _, _, bases in covering for base in bases}:
            if kind == 5:
                found = ligature_anchors(covering, base)
            else:
                found = next(((mark_anchor, anchor(bases[base][number])) for number, mark_anchor, bases in covering
                              if base in bases and number < len(bases[base]) and bases[base][number] is not None),
                             None)
            if found is not None:
                attached[base] = found
        if attached:
            result[mark] = attached
    return result


def ligature_anchors(covering, ligature):
    """Per component index the (mark anchor, ligature anchor) a mark gets, trailing repeats removed:
    a shaper takes the last component for any index past the last."""
    components = max(len(bases[ligature]) for _, _, bases in covering if ligature in bases)
    per_component = []
    for index in range(components):
        found = None
        for number, mark_anchor, bases in covering:
            rows = bases.get(ligature)
            if not rows:
                continue
            row = rows[min(index, len(rows) - 1)]
            if number < len(row) and row[number] is not None:
                found = (mark_anchor, anchor(row[number]))
                break
        per_component.append(found)
    while len(per_component) > 1 and per_component[-1] == per_component[-2]:
        per_component.pop()
    return tuple(per_component) if any(per_component) else None


def rules_of(tag, kind, subtables, font):
    """What a lookup does, as a map that compares by equality."""
    if tag == "GSUB":
        if kind == 1:
            return first_wins(subtables, lambda subtable: subtable.mapping.items())
        if kind == 2:
            return first_wins(subtables, lambda subtable: ((g, tuple(s)) for g, s in subtable.mapping.items()))
        if kind == 3:
            return first_wins(subtables, lambda subtable: ((g, tuple(a)) for g, a in subtable.alternates.items()))
        if kind == 4:
            return ligatures(subtables)
        if kind == 8:
            return reverse_rules(subtables)
    else:
        if kind == 1:
            return single_adjustments(subtables)
        if kind == 2:
            return pair_adjustments(subtables, font)
        if kind == 3:
            return cursive_attachments(subtables)
        if kind in (4, 5, 6):
            return mark_attachments(kind, subtables)
    if kind in CONTEXT_TYPES[tag]:
        return context_rules(tag, subtables, font)
    return {}


# Reporting.

class Report:
    def __init__(self):
        self.lines = []

    def add(self, where, what, examples=()):
        self.lines.append("%s: %s" % (where, what))
        self.lines += ["    " + example for example in examples]


def sample(items, count=EXAMPLES):
    items = sorted(items, key=str)
    return items[:count], len(items)


def nested_differences(original, recompiled, show_key, show_value):
    """The differences of two maps whose values are maps: missing, extra and changed inner keys.
    Equal inner maps that are shared objects are compared once."""
    equal = {}
    missing, extra, changed = [], [], []
    for outer in set(original) | set(recompiled):
        a, b = original.get(outer, {}), recompiled.get(outer, {})
        key = (id(a), id(b))
        if key not in equal:
            equal[key] = a == b
        if equal[key]:
            continue
        for inner in set(a) | set(b):
            if inner not in b:
                missing.append((outer, inner, a[inner]))
            elif inner not in a:
                extra.append((outer, inner, b[inner]))
            elif a[inner] != b[inner]:
                changed.append((outer, inner, a[inner], b[inner]))
    return describe_differences(missing, extra, changed, lambda o, i: show_key((o, i)), show_value)


def flat_differences(original, recompiled, show_key, show_value):
    missing = [(key, None, original[key]) for key in original if key not in recompiled]
    extra = [(key, None, recompiled[key]) for key in recompiled if key not in original]
    changed = [(key, None, original[key], recompiled[key]) for key in original
               if key in recompiled and original[key] != recompiled[key]]
    return describe_differences(missing, extra, changed, lambda o, i: show_key(o), show_value)


def describe_differences(missing, extra, changed, show_key, show_value):
    found = []
    for what, items, show in (
            ("missing in the recompiled font", missing,
             lambda item: "%s: %s" % (show_key(item[0], item[1]), show_value(item[2]))),
            ("only in the recompiled font", extra,
             lambda item: "%s: %s" % (show_key(item[0], item[1]), show_value(item[2]))),
            ("different", changed,
             lambda item: "%s: %s, recompiled %s" % (show_key(item[0], item[1]), show_value(item[2]),
                                                    show_value(item[3])))):
        if items:
            shown, count = sample(items)
            found.append(("%d %s" % (count, what), [show(item) for item in shown]))
    return found


def compare_rules(tag, kind, original, recompiled, name_lookup):
    """The differences of the rules of two lookups of one kind, as (what, examples)."""
    if kind in CONTEXT_TYPES[tag] or (tag == "GSUB" and kind == 8):
        return context_differences(tag, kind, original, recompiled, name_lookup)
    if tag == "GSUB" and kind == 4:
        return nested_differences(original, recompiled, lambda key: "+".join((key[0],) + key[1]), str)
    if tag == "GPOS" and kind == 2:
        return nested_differences(original, recompiled, lambda key: "%s %s" % key,
                                  lambda values: "%s/%s" % values)
    if tag == "GPOS" and kind in (4, 5, 6):
        return nested_differences(original, recompiled, lambda key: "mark %s on %s" % key, str)
    return flat_differences(original, recompiled, str, str)


def context_differences(tag, kind, original, recompiled, name_lookup):
    show = (lambda rule: "(%s) * (%s) -> %s" % (" ".join(map(GLYPH_SETS.show, rule[0])),
                                                " ".join(map(GLYPH_SETS.show, rule[1])), rule[2])) \
        if kind == 8 and tag == "GSUB" else (lambda rule: show_rule(rule, name_lookup))
    different = sorted(glyph for glyph in set(original) | set(recompiled)
                       if original.get(glyph, ()) != recompiled.get(glyph, ()))
    if not different:
        return []
    examples = []
    for glyph in different[:EXAMPLES]:
        a, b = original.get(glyph, ()), recompiled.get(glyph, ())
        index = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        examples.append("first glyph %s, %d rules and %d recompiled; rule %d: %s, recompiled %s" % (
            glyph, len(a), len(b), index, show(a[index]) if index < len(a) else "none",
            show(b[index]) if index < len(b) else "none"))
    return [("the rules tried for %d first glyphs" % len(different), examples)]


def features_using(font, tag):
    """Lookup index -> how features reach it, for naming lookups in the report."""
    table = font.tables[tag]
    uses = {}
    if table is None or table.FeatureList is None:
        return uses
    for record in table.FeatureList.FeatureRecord:
        for index in record.Feature.LookupListIndex:
            uses.setdefault(index, set()).add(record.FeatureTag)
    for index in font.reachable[tag]:
        kind, subtables = unwrap(tag, font.lookups(tag)[index])
        if kind in CONTEXT_TYPES[tag]:
            for subtable in subtables:
                for called in record_lookup_indices(tag, subtable):
                    uses.setdefault(called, set()).add("from lookup %d" % index)
    return uses


def compare_lookups(tag, original, recompiled, report):
    reached_a, reached_b = original.reachable[tag], recompiled.reachable[tag]
    uses = features_using(original, tag)

    def name_lookup(rank):
        if isinstance(rank, int) and rank < len(reached_a):
            return "lookup %d" % reached_a[rank]
        return "lookup %s" % (rank,)

    if len(reached_a) != len(reached_b):
        report.add(tag, "%d lookups reachable, %d in the recompiled font" % (len(reached_a), len(reached_b)))
    for index_a, index_b in zip(reached_a, reached_b):
        where = "%s lookup %d (%s)" % (tag, index_a, ", ".join(sorted(uses.get(index_a, ()))) or "no feature")
        if index_b != index_a:
            where += " [recompiled lookup %d]" % index_b
        lookup_a, lookup_b = original.lookups(tag)[index_a], recompiled.lookups(tag)[index_b]
        kind_a, subtables_a = unwrap(tag, lookup_a)
        kind_b, subtables_b = unwrap(tag, lookup_b)
        # A chaining lookup whose rules have no backtrack or lookahead does
        # what the context lookup of the same rules does; the rules tell.
        if kind_a in CONTEXT_TYPES[tag] and kind_b in CONTEXT_TYPES[tag]:
            kind_b = kind_a
        # A multiple substitution by one glyph does what a single one does.
        if tag == "GSUB" and {kind_a, kind_b} == {1, 2}:
            compare_flags(where, lookup_a, lookup_b, original, recompiled, report)
            rules_a = as_sequences(kind_a, rules_of(tag, kind_a, subtables_a, original))
            rules_b = as_sequences(kind_b, rules_of(tag, kind_b, subtables_b, recompiled))
            if rules_a != rules_b:
                for what, examples in compare_rules(tag, 2, rules_a, rules_b, name_lookup):
                    report.add(where, "multiple rules: %s" % what, examples)
            continue
        if kind_a != kind_b:
            report.add(where, "type %d (%s), recompiled type %d (%s)" % (
                kind_a, TYPE_NAMES[tag].get(kind_a, "?"), kind_b, TYPE_NAMES[tag].get(kind_b, "?")))
            continue
        compare_flags(where, lookup_a, lookup_b, original, recompiled, report)
        rules_a = rules_of(tag, kind_a, subtables_a, original)
        rules_b = rules_of(tag, kind_b, subtables_b, recompiled)
        if rules_a != rules_b:
            for what, examples in compare_rules(tag, kind_a, rules_a, rules_b, name_lookup):
                report.add(where, "%s rules: %s" % (TYPE_NAMES[tag].get(kind_a, "?"), what), examples)


def as_sequences(kind, rules):
    """The rules of a single (1) or multiple (2) substitution lookup as those of a multiple one."""
    return rules if kind == 2 else {glyph: (substitute,) for glyph, substitute in rules.items()}


def compare_flags(where, lookup_a, lookup_b, original, recompiled, report):
    flag_a, flag_b = lookup_a.LookupFlag, lookup_b.LookupFlag
    if flag_a & 0xFF != flag_b & 0xFF:
        report.add(where, "LookupFlag bits %02X, recompiled %02X" % (flag_a & 0xFF, flag_b & 0xFF))
    class_a = original.mark_attachment_class(flag_a >> 8)
    class_b = recompiled.mark_attachment_class(flag_b >> 8)
    if class_a != class_b:
        show = lambda number: "none" if number is None else GLYPH_SETS.show(number)
        report.add(where, "mark attachment class %d %s, recompiled class %d %s" % (
            flag_a >> 8, show(class_a), flag_b >> 8, show(class_b)))
    if flag_a & 0x10 and flag_b & 0x10:
        set_a = original.mark_filtering_set(getattr(lookup_a, "MarkFilteringSet", None))
        set_b = recompiled.mark_filtering_set(getattr(lookup_b, "MarkFilteringSet", None))
        if set_a != set_b:
            show = lambda found: found if isinstance(found, str) else GLYPH_SETS.show(found)
            report.add(where, "mark filtering set %s, recompiled %s" % (show(set_a), show(set_b)))


# Features.

def scripts_of(table):
    if table is None or table.ScriptList is None:
        return {}
    return {record.ScriptTag: record.Script for record in table.ScriptList.ScriptRecord}


def chosen_lang_sys(table, script_tag, language_tag):
    scripts = scripts_of(table)
    script = next((scripts[tag] for tag in (script_tag, "DFLT", "dflt", "latn") if tag in scripts), None)
    if script is None:
        return None
    systems = {record.LangSysTag: record.LangSys for record in script.LangSysRecord}
    if language_tag is not None and language_tag in systems:
        return systems[language_tag]
    return systems.get("dflt", script.DefaultLangSys)


def effective_features(font, tag, script_tag, language_tag):
    """({(feature tag, lookups)}, the required feature's lookups or None); lookups by their place
    among the reachable ones, sorted: a shaper applies them in LookupList order."""
    table = font.tables[tag]
    system = chosen_lang_sys(table, script_tag, language_tag)
    if system is None:
        return frozenset(), None
    records = table.FeatureList.FeatureRecord

    def lookups(index):
        if index >= len(records):
            return ("missing feature %d" % index,)
        return tuple(sorted({font.rank[tag][i] for i in records[index].Feature.LookupListIndex
                             if i in font.rank[tag]}))

    features = frozenset((records[i].FeatureTag, lookups(i)) for i in system.FeatureIndex if i < len(records))
    required = lookups(system.ReqFeatureIndex) if system.ReqFeatureIndex != 0xFFFF else None
    return features, required


def compare_features(original, recompiled, report):
    tables = [font.tables[tag] for font in (original, recompiled) for tag in TABLES]
    script_tags = sorted({tag for table in tables for tag in scripts_of(table)})
    language_tags = sorted({record.LangSysTag for table in tables for script in scripts_of(table).values()
                            for record in script.LangSysRecord})
    reached = original.reachable

    for tag in TABLES:
        def show(lookups):
            return "[%s]" % " ".join(str(reached[tag][rank]) if isinstance(rank, int) and rank < len(reached[tag])
                                     else str(rank) for rank in lookups)

        differences = {}
        for script_tag in script_tags:
            for language_tag in [None] + language_tags:
                features_a, required_a = effective_features(original, tag, script_tag, language_tag)
                features_b, required_b = effective_features(recompiled, tag, script_tag, language_tag)
                system = "%s/%s" % (script_tag.strip(), (language_tag or "default").strip())
                for feature, lookups in sorted(features_a - features_b):
                    differences.setdefault("feature %s %s missing in the recompiled font" % (
                        feature, show(lookups)), []).append(system)
                for feature, lookups in sorted(features_b - features_a):
                    differences.setdefault("feature %s %s only in the recompiled font" % (
                        feature, show(lookups)), []).append(system)
                if required_a != required_b:
                    differences.setdefault("required feature %s, recompiled %s" % (
                        "none" if required_a is None else show(required_a),
                        "none" if required_b is None else show(required_b)), []).append(system)
        for what, systems in differences.items():
            report.add("%s features" % tag, "%s, in %d language systems such as %s" % (
                what, len(systems), " ".join(systems[:EXAMPLES])))


def compare_glyph_classes(original, recompiled, report):
    found = flat_differences(original.glyph_classes(), recompiled.glyph_classes(), str, str)
    for what, examples in found:
        report.add("GDEF glyph classes", what, examples)
    found = flat_differences(original.ligature_carets(), recompiled.ligature_carets(), str, " ".join)
    for what, examples in found:
        report.add("GDEF ligature carets", what, examples)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    original, recompiled = Font(sys.argv[1]), Font(sys.argv[2])
    report = Report()
    if original.glyph_order != recompiled.glyph_order:
        report.add("glyph order", "%d glyphs, recompiled %d; first different at %d" % (
            len(original.glyph_order), len(recompiled.glyph_order),
            next((i for i, (a, b) in enumerate(zip(original.glyph_order, recompiled.glyph_order)) if a != b),
                 min(len(original.glyph_order), len(recompiled.glyph_order)))))
    for tag in TABLES:
        compare_lookups(tag, original, recompiled, report)
    compare_features(original, recompiled, report)
    compare_glyph_classes(original, recompiled, report)
    if report.lines:
        print("\n".join(report.lines))
        print("%s and %s lay out text differently" % (original.path, recompiled.path))
        sys.exit(1)
    print("equivalent layouts: %s" % ", ".join("%s %d reachable lookups" % (tag, len(original.reachable[tag]))
                                              for tag in TABLES))


if __name__ == "__main__":
    main()
