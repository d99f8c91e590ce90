/*
 * Scans a glyf table's records without building glyph objects, so that a glyph can be written back
 * byte for byte with only its stored box replaced. reset gives the block and clears all state;
 * scan then records, per glyph, its kind, position, length and counts, and appends each
 * composite's components to the shared components_ list. measure finds the exact boxes of simple
 * glyphs once, resolve builds a composite's outline from its parts' outlines, and write copies a
 * glyph using what scan and resolve left for it.
 */
#include "font/GlyphRecords.h"

#include <algorithm>
#include <cstring>

#include "font/Glyph.h"
#include "font/GlyphComponent.h"
#include "sfnt/Exception.h"

namespace OpenType {

namespace {

// The points of an outline moved by (dx, dy) stay within 16 bits, so that
// moving its box is the same as moving every point.
bool staysInRange(const BoundingBox &range, std::int32_t dx, std::int32_t dy) {
  // The int16 edges are promoted before adding, so the sum cannot wrap: xMax 32000 with dx 800
  // gives 32800 and fails.
  return range.xMin + dx >= -32768 && range.xMax + dx <= 32767 && range.yMin + dy >= -32768 &&
         range.yMax + dy <= 32767;
}

// Widens range by other moved by (dx, dy); range is taken as nothing yet
// when first.
void include(BoundingBox &range, bool first, const BoundingBox &other, std::int32_t dx,
             std::int32_t dy) {
  // The casts cannot wrap here, since resolve only calls this after staysInRange has passed for
  // the same box and offset.
  BoundingBox moved{std::int16_t(other.xMin + dx), std::int16_t(other.yMin + dy),
                    std::int16_t(other.xMax + dx), std::int16_t(other.yMax + dy)};
  if (first) {
    range = moved;
    return;
  }
  range.xMin = std::min(range.xMin, moved.xMin);
  range.yMin = std::min(range.yMin, moved.yMin);
  range.xMax = std::max(range.xMax, moved.xMax);
  range.yMax = std::max(range.yMax, moved.yMax);
}

}  // namespace

void GlyphRecords::reset(util::CountedPointer<Block> glyf) {
  glyf_ = std::move(glyf);
  glyphs_.clear();
  components_.clear();
  outlines_.clear();
  measured_ = false;
}

GlyphRecords::ScanReport GlyphRecords::scan(const std::vector<std::uint32_t> &offsets) {
  // offsets holds one entry more than there are glyphs, the last marking the end: {0, 12, 12, 40}
  // gives three glyphs, glyph 1 empty.
  std::size_t count = offsets.empty() ? 0 : offsets.size() - 1;
  ScanReport report;
  GlyphId id = 0;
  // A failure is kept in the report rather than thrown; glyphs_ keeps what was scanned before it.
  try {
    SimpleGlyphRecord record;
    glyphs_.reserve(count);
    // Composites seldom have more than two components; room that is not
    // used is never touched.
    components_.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
      id = GlyphId(i);
      std::uint32_t end = offsets[i + 1];
      std::uint32_t position = scanRecord(id, offsets[i], end, record);
      // The record ran into the data of the next glyph.
      if (position > end)
        throw Exception("Overlapping glyph data in glyph " + util::String::number(id));
      // Up to three bytes of padding after a glyph are expected.
      if (((std::uint64_t(position) + 3) & ~std::uint64_t(3)) < end)
        report.gaps.emplace_back(
            id, "Gap between glyph data positions in glyph " + util::String::number(id));
    }
  } catch (...) {
    report.failure = std::current_exception();
    report.failedGlyph = id;
  }
  return report;
}

void GlyphRecords::measure() {
  // reset clears measured_, so a new block is measured again.
  if (measured_) return;
  const std::uint8_t *data = glyf_ ? glyf_->bytes() : nullptr;
  SimpleGlyphRecord record;
  for (Scanned &scanned : glyphs_) {
    if (scanned.kind != Kind::simple) continue;
    // Checked already: measuring it cannot fail.
    scanned.box = record.measure(std::span(data + scanned.start, scanned.length),
                                 std::int16_t(scanned.contourCount));
    scanned.canonical = record.canonical;
    scanned.pointRange = record.pointRange;
  }
  measured_ = true;
}

std::uint32_t GlyphRecords::scanRecord(GlyphId id, std::uint32_t start, std::uint32_t end,
                                       SimpleGlyphRecord &record) {
  Scanned scanned;
  scanned.start = start;
  // A zero-length entry is an empty glyph: nothing is read, and it keeps its default kind and
  // counts.
  if (start == end) {
    scanned.canonical = true;
    glyphs_.push_back(scanned);
    return end;
  }
  BlockReader reader(glyf_, start);
  std::int16_t numberOfContours = reader.readInt16();
  if (numberOfContours > 0) {
    // Without points, decode only checks the record and finds its length; the last contour end is
    // one past the last point, so it is the point count.
    record.decode(reader, numberOfContours, false);
    scanned.kind = Kind::simple;
    scanned.contourCount = std::uint16_t(numberOfContours);
    scanned.pointCount = std::uint16_t(record.contourEnds.back());
    scanned.instructionSize = record.instructionLength;
  } else if (numberOfContours == -1) {
    using namespace ComponentFlags;
    scanned.kind = Kind::composite;
    scanned.canonical = true;
    scanned.firstComponent = std::uint32_t(components_.size());
    // The stored box is skipped: write puts the new box in its place.
    for (int i = 0; i < 4; ++i) reader.readInt16();  // the stored box
    ComponentRecord component;
    do {
      component = readComponentRecord(reader);
      // Only a component placed by an x/y offset without a transform can be handled by moving its
      // part's box; any other makes resolve fall back to the glyph object.
      bool byOffset = (component.flags & ARGS_ARE_XY_VALUES) && component.transform.isIdentity();
      components_.push_back({component.glyphId, std::int16_t(component.argument1),
                             std::int16_t(component.argument2), byOffset});
      bool last = !(component.flags & MORE_COMPONENTS);
      // Every component but the last should carry MORE_COMPONENTS, and only the last any
      // WE_HAVE_INSTRUCTIONS; a component whose flags differ from that form makes the record
      // non-canonical.
      std::uint16_t compositeFlags =
          !last ? MORE_COMPONENTS : component.flags & WE_HAVE_INSTRUCTIONS;
      if (component.flags != component.canonicalFlags(compositeFlags)) scanned.canonical = false;
    } while (component.flags & MORE_COMPONENTS);
    std::size_t count = components_.size() - scanned.firstComponent;
    // The count no longer fits its 16-bit field, so the record is not canonical and the count is
    // cut.
    if (count > 0xFFFF) scanned.canonical = false;
    scanned.componentCount = std::uint16_t(count);
    if (component.flags & WE_HAVE_INSTRUCTIONS) {
      scanned.instructionSize = reader.readUInt16();
      reader.skip(scanned.instructionSize);
    }
  } else {
    throw Exception("Invalid number of contours in glyph " + util::String::number(id) + ": " +
                    util::String::number(numberOfContours));
  }
  // The length runs from numberOfContours to the end of the instructions, without padding.
  scanned.length = reader.position() - start;
  glyphs_.push_back(scanned);
  return reader.position();
}

void GlyphRecords::resolve(GlyphId id, int depth) {
  Outline &outline = outlines_[id];
  // known and object are final, so each glyph is resolved at most once.
  if (outline.state == State::known || outline.state == State::object) return;
  // A cycle, or nesting deeper than the glyph objects allow: they report it.
  if (outline.state == State::resolving || depth > ComponentWalk::maximumDepth) {
    outline.state = State::object;
    return;
  }
  const Scanned &scanned = glyphs_[id];
  // A simple glyph's box and point range come from measure, which must have run first; depth 1
  // counts the glyph alone.
  if (scanned.kind != Kind::composite) {
    outline.state = State::known;
    outline.box = scanned.box;
    outline.pointRange = scanned.pointRange;
    outline.pointCount = scanned.pointCount;
    outline.contourCount = scanned.contourCount;
    outline.depth = 1;
    return;
  }
  // The mark is set before recursing so that a component leading back here is caught as a cycle.
  outline.state = State::resolving;
  Outline built;
  built.state = State::known;
  for (std::uint32_t i = 0; i < scanned.componentCount; ++i) {
    const Component &component = components_[scanned.firstComponent + i];
    if (!component.byOffset || component.glyphId >= glyphs_.size()) {
      built.state = State::object;
      break;
    }
    resolve(component.glyphId, depth + 1);
    const Outline &part = outlines_[component.glyphId];
    // An empty part has no point range to check; a part whose points the offset would push past 16
    // bits forces the object path.
    if (part.state != State::known ||
        (!part.box.empty && !staysInRange(part.pointRange, component.dx, component.dy))) {
      built.state = State::object;
      break;
    }
    // built.box is still empty exactly when no non-empty part has been added yet, which is when
    // the point range must start afresh.
    if (!part.box.empty)
      include(built.pointRange, built.box.empty, part.pointRange, component.dx, component.dy);
    built.box.include(part.box, component.dx, component.dy);
    // More than 16-bit counts hold: the glyph object reports it.
    if (built.pointCount + part.pointCount > 0xFFFF ||
        built.contourCount + part.contourCount > 0xFFFF) {
      built.state = State::object;
      break;
    }
    built.pointCount = std::uint16_t(built.pointCount + part.pointCount);
    built.contourCount = std::uint16_t(built.contourCount + part.contourCount);
    built.depth = std::max(built.depth, part.depth);
  }
  // A composite is one level deeper than its deepest part: one made of simple glyphs has depth 2.
  if (built.state == State::known) built.depth = std::uint16_t(built.depth + 1);
  // The outline is stored only at the end, so the resolving mark stays while the components are
  // resolved.
  outlines_[id] = built;
}

GlyphStatistics GlyphRecords::write(GlyphId id, BlockWriter &writer, HorizontalMetrics metrics,
                                    std::string_view name) const {
  const Scanned &scanned = glyphs_[id];
  const Outline &outline = outlines_[id];
  GlyphStatistics statistics;
  statistics.glyphMetrics = metrics;
  statistics.glyphName = name;
  statistics.outline.sizeOfInstructions = scanned.instructionSize;
  // An empty glyph writes nothing and keeps the statistics of an empty glyph.
  if (scanned.kind == Kind::empty) {
    statistics.outline.componentDepth = 1;
    return statistics;
  }
  statistics.empty = false;
  statistics.box = outline.box.truncated();
  BlockReader storedBox = reader(id);
  storedBox.skip(2);  // numberOfContours
  // The stored xMin is compared with the written one; the left side bearing moves with the edge,
  // so the outline stays where it was drawn.
  statistics.glyphMetrics = metricsForBox(metrics, storedBox.readInt16(), statistics.box.xMin, id);
  if (scanned.kind == Kind::simple) {
    statistics.outline.points = outline.pointCount;
    statistics.outline.contours = outline.contourCount;
  } else {
    statistics.outline.compositePoints = outline.pointCount;
    statistics.outline.compositeContours = outline.contourCount;
    statistics.outline.componentElements = scanned.componentCount;
    statistics.outline.componentDepth = outline.depth;
  }
  // The record is copied whole, then bytes 2 to 9, the four box edges after numberOfContours, are
  // overwritten big-endian: an xMin of -5 gives FF FB.
  std::uint8_t *bytes = writer.writeBytes(scanned.length);
  std::memcpy(bytes, glyf_->bytes() + scanned.start, scanned.length);
  const BoundingBox &box = statistics.box;
  std::int16_t edges[4] = {box.xMin, box.yMin, box.xMax, box.yMax};
  for (int i = 0; i < 4; ++i) {
    bytes[2 + 2 * i] = std::uint8_t(std::uint16_t(edges[i]) >> 8);
    bytes[3 + 2 * i] = std::uint8_t(edges[i]);
  }
  return statistics;
}

}  // namespace OpenType
