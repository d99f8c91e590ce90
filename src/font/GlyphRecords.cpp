#include "font/GlyphRecords.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include "font/Glyph.h"
#include "font/GlyphComponent.h"
#include "sfnt/Exception.h"

namespace OpenType {

namespace {

// The points of an outline moved by (dx, dy) stay within 16 bits, so that
// moving its box is the same as moving every point.
bool staysInRange(const BoundingBox &range, std::int32_t dx, std::int32_t dy) {
  return range.xMin + dx >= -32768 && range.xMax + dx <= 32767 && range.yMin + dy >= -32768 &&
         range.yMax + dy <= 32767;
}

void include(BoundingBox &range, bool &hasPoints, const BoundingBox &other, std::int32_t dx,
             std::int32_t dy) {
  BoundingBox moved{std::int16_t(other.xMin + dx), std::int16_t(other.yMin + dy),
                    std::int16_t(other.xMax + dx), std::int16_t(other.yMax + dy)};
  if (!hasPoints) {
    range = moved;
    hasPoints = true;
    return;
  }
  range.xMin = std::min(range.xMin, moved.xMin);
  range.yMin = std::min(range.yMin, moved.yMin);
  range.xMax = std::max(range.xMax, moved.xMax);
  range.yMax = std::max(range.yMax, moved.yMax);
}

}  // namespace

GlyphRecords::ScanReport GlyphRecords::scan(const std::vector<std::uint32_t> &offsets) {
  std::size_t count = offsets.empty() ? 0 : offsets.size() - 1;
  Part parts[2];
  // Split where half the data has passed; a small font is not worth a thread.
  std::size_t split = count;
  if (count >= 512 && glyf_) {
    std::uint32_t half = glyf_->size() / 2;
    split = 1;
    while (split + 1 < count && offsets[split] < half) ++split;
  }
  std::thread worker;
  if (split < count) {
    try {
      // The second half reads its own copy of the data, so that the threads
      // share no counted reference, and builds its exceptions in a copy of
      // this thread's context.
      const Block *data = glyf_.get();
      worker = std::thread([data, &offsets, split, count, &second = parts[1],
                            context = InheritedContext()]() mutable {
        context.install();
        try {
          auto copy = util::makeCounted<Block>(data->bytes(), data->size());
          scanPart(copy, offsets, split, count, second);
        } catch (...) {
          second.report.failure = std::current_exception();
          second.report.failedGlyph = GlyphId(split);
        }
      });
    } catch (const std::system_error &) {
      split = count;
    }
  }
  scanPart(glyf_, offsets, 0, split, parts[0]);
  if (worker.joinable()) worker.join();

  glyphs_ = std::move(parts[0].glyphs);
  components_ = std::move(parts[0].components);
  ScanReport report = std::move(parts[0].report);
  if (report.failure || split == count) return report;
  for (Scanned &scanned : parts[1].glyphs) scanned.firstComponent += std::uint32_t(components_.size());
  glyphs_.insert(glyphs_.end(), parts[1].glyphs.begin(), parts[1].glyphs.end());
  components_.insert(components_.end(), parts[1].components.begin(), parts[1].components.end());
  for (auto &gap : parts[1].report.gaps) report.gaps.push_back(std::move(gap));
  report.failure = parts[1].report.failure;
  report.failedGlyph = parts[1].report.failedGlyph;
  return report;
}

void GlyphRecords::scanPart(const util::CountedPointer<Block> &glyf,
                            const std::vector<std::uint32_t> &offsets, std::size_t first,
                            std::size_t last, Part &part) noexcept {
  GlyphId id = GlyphId(first);
  try {
    SimpleGlyphRecord record;
    part.glyphs.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
      id = GlyphId(i);
      std::uint32_t end = offsets[i + 1];
      std::uint32_t position = scanRecord(glyf, id, offsets[i], end, part, record);
      if (position > end)
        throw Exception("Overlapping glyph data in glyph " + util::String::number(id));
      // Up to three bytes of padding after a glyph are expected.
      if (((std::uint64_t(position) + 3) & ~std::uint64_t(3)) < end)
        part.report.gaps.emplace_back(
            id, "Gap between glyph data positions in glyph " + util::String::number(id));
    }
  } catch (...) {
    part.report.failure = std::current_exception();
    part.report.failedGlyph = id;
  }
}

std::uint32_t GlyphRecords::scanRecord(const util::CountedPointer<Block> &glyf, GlyphId id,
                                       std::uint32_t start, std::uint32_t end, Part &part,
                                       SimpleGlyphRecord &record) {
  Scanned scanned;
  scanned.start = start;
  if (start == end) {
    scanned.canonical = true;
    part.glyphs.push_back(scanned);
    return end;
  }
  BlockReader reader(glyf, start);
  std::int16_t numberOfContours = reader.readInt16();
  if (numberOfContours > 0) {
    record.decode(reader, numberOfContours);
    scanned.kind = Kind::simple;
    scanned.canonical = record.canonical;
    scanned.contourCount = std::uint16_t(numberOfContours);
    scanned.pointCount = std::uint16_t(record.points.size());
    scanned.instructionSize = record.instructionLength;
    scanned.box = outlineExactBox(record.points, record.contourEnds);
    scanned.pointRange = record.pointRange;
  } else if (numberOfContours == -1) {
    using namespace ComponentFlags;
    scanned.kind = Kind::composite;
    scanned.canonical = true;
    scanned.firstComponent = std::uint32_t(part.components.size());
    for (int i = 0; i < 4; ++i) reader.readInt16();  // the stored box
    ComponentRecord component;
    do {
      component = readComponentRecord(reader);
      bool byOffset = (component.flags & ARGS_ARE_XY_VALUES) && component.transform.isIdentity();
      part.components.push_back({component.glyphId, std::int16_t(component.argument1),
                             std::int16_t(component.argument2), byOffset});
      bool last = !(component.flags & MORE_COMPONENTS);
      std::uint16_t compositeFlags =
          !last ? MORE_COMPONENTS : component.flags & WE_HAVE_INSTRUCTIONS;
      if (component.flags != component.canonicalFlags(compositeFlags)) scanned.canonical = false;
    } while (component.flags & MORE_COMPONENTS);
    std::size_t count = part.components.size() - scanned.firstComponent;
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
  scanned.length = reader.position() - start;
  part.glyphs.push_back(scanned);
  return reader.position();
}

void GlyphRecords::resolve(GlyphId id, int depth) {
  Outline &outline = outlines_[id];
  if (outline.state == State::known || outline.state == State::object) return;
  // A cycle, or nesting deeper than the glyph objects allow: they report it.
  if (outline.state == State::resolving || depth > ComponentWalk::maximumDepth) {
    outline.state = State::object;
    return;
  }
  const Scanned &scanned = glyphs_[id];
  if (scanned.kind != Kind::composite) {
    outline.state = State::known;
    outline.box = scanned.box;
    outline.pointRange = scanned.pointRange;
    outline.hasPoints = scanned.pointCount > 0;
    outline.pointCount = scanned.pointCount;
    outline.contourCount = scanned.contourCount;
    outline.depth = 1;
    return;
  }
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
    if (part.state != State::known ||
        (part.hasPoints && !staysInRange(part.pointRange, component.dx, component.dy))) {
      built.state = State::object;
      break;
    }
    built.box.include(part.box, component.dx, component.dy);
    if (part.hasPoints)
      include(built.pointRange, built.hasPoints, part.pointRange, component.dx, component.dy);
    built.pointCount = std::uint16_t(built.pointCount + part.pointCount);
    built.contourCount = std::uint16_t(built.contourCount + part.contourCount);
    built.depth = std::max(built.depth, part.depth);
  }
  if (built.state == State::known) built.depth = std::uint16_t(built.depth + 1);
  outlines_[id] = built;
}

GlyphStatistics GlyphRecords::write(GlyphId id, BlockWriter &writer, HorizontalMetrics metrics,
                                    util::String name) const {
  const Scanned &scanned = glyphs_[id];
  const Outline &outline = outlines_[id];
  GlyphStatistics statistics;
  statistics.glyphMetrics = metrics;
  statistics.glyphName = std::move(name);
  statistics.outline.sizeOfInstructions = scanned.instructionSize;
  if (scanned.kind == Kind::empty) {
    statistics.outline.componentDepth = 1;
    return statistics;
  }
  statistics.empty = false;
  statistics.box = outline.box.truncated();
  if (scanned.kind == Kind::simple) {
    statistics.outline.points = outline.pointCount;
    statistics.outline.contours = outline.contourCount;
  } else {
    statistics.outline.compositePoints = outline.pointCount;
    statistics.outline.compositeContours = outline.contourCount;
    statistics.outline.componentElements = scanned.componentCount;
    statistics.outline.componentDepth = outline.depth;
  }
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
