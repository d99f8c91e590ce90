#include "font/Glyph.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "font/GlyphComponent.h"
#include "font/OutlineSegment.h"
#include "sfnt/Exception.h"
#include "sfnt/HheaTable.h"
#include "sfnt/MaxpTable.h"

namespace OpenType {

namespace {

// Simple glyph point flags.
constexpr std::uint8_t ON_CURVE_POINT = 0x01;
constexpr std::uint8_t X_SHORT_VECTOR = 0x02;
constexpr std::uint8_t Y_SHORT_VECTOR = 0x04;
constexpr std::uint8_t REPEAT_FLAG = 0x08;
constexpr std::uint8_t X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR = 0x10;
constexpr std::uint8_t Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR = 0x20;

// Per-glyph working space, reused so that a glyph costs no allocation for it.
template <class Value>
std::vector<Value> &scratchBuffer(std::size_t count) {
  static std::vector<Value> buffer;
  buffer.resize(count);
  return buffer;
}

// The bytes one coordinate of a point takes, by its flag.
constexpr std::size_t coordinateSize(std::uint8_t flag, std::uint8_t shortVector,
                                     std::uint8_t sameOrPositive) {
  return flag & shortVector ? 1 : flag & sameOrPositive ? 0 : 2;
}

// The bytes both coordinates of a point take, by its flag.
constexpr std::array<std::uint8_t, 256> coordinateBytesOf = [] {
  std::array<std::uint8_t, 256> sizes{};
  for (int flag = 0; flag < 256; ++flag)
    sizes[flag] = std::uint8_t(
        coordinateSize(std::uint8_t(flag), X_SHORT_VECTOR, X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR) +
        coordinateSize(std::uint8_t(flag), Y_SHORT_VECTOR, Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR));
  return sizes;
}();

// Reports a read of count bytes at `at` (within the bytes from `start`, where
// the reader stands) as the reader reports a read past the end of its block.
[[noreturn]] void failRead(BlockReader reader, const std::uint8_t *start, const std::uint8_t *at,
                           std::uint32_t count) {
  reader.skip(std::uint32_t(at - start));
  reader.readBytes(count);
  throw Exception("Glyph data ends early");  // not reached: the read above fails
}

// Whether the flag entries of a record are written as SimpleGlyph::write
// writes them: no entry repeats the flag of the entry before (unless that one
// is a full run of 256), a single flag has no repeat count, and the two
// highest bits are never set.
class FlagForm {
 public:
  // An entry: its flag without REPEAT_FLAG, the points it covers, and
  // whether it has a repeat count.
  void add(std::uint8_t flag, std::size_t copies, bool repeated) noexcept {
    canonical_ &= (flag != previous_) & (copies > std::size_t(repeated));
    allFlags_ |= flag;
    // Bit 8 marks a full run, which no flag equals.
    previous_ = flag | std::uint32_t(copies == 256) << 8;
  }
  bool canonical() const noexcept { return canonical_ && (allFlags_ & 0xC0) == 0; }

 private:
  // REPEAT_FLAG equals no flag, so the first entry repeats none.
  std::uint32_t previous_ = REPEAT_FLAG;
  std::uint8_t allFlags_ = 0;
  bool canonical_ = true;
};

// Reads the flags of all points from the bytes between start and end, and
// adds up the bytes their coordinates take. With keep, also expands them into
// flags (one per point, without REPEAT_FLAG) and finds whether they were
// written as SimpleGlyph::write writes them. Reads are checked against end
// when mayRunOut, and a failing one reported as the reader (standing at
// start) reports a read past its block.
template <bool keep, bool mayRunOut>
const std::uint8_t *readFlagsFrom(const BlockReader *reader, const std::uint8_t *start,
                                  const std::uint8_t *end, std::size_t count,
                                  std::vector<std::uint8_t> &flags, std::size_t &coordinateBytes,
                                  bool &canonical) {
  const std::uint8_t *p = start;
  FlagForm form;
  for (std::size_t i = 0; i < count;) {
    if (mayRunOut && p == end) failRead(*reader, start, p, 1);
    std::uint8_t flag = *p++;
    std::size_t copies = 1;
    const bool repeated = (flag & REPEAT_FLAG) != 0;
    if (repeated) {
      if (mayRunOut && p == end) failRead(*reader, start, p, 1);
      std::uint8_t repeat = *p++;
      if (repeat > count - i - 1) throw Exception("Number of point flags is invalid");
      copies += repeat;
      flag &= std::uint8_t(~REPEAT_FLAG);
    }
    coordinateBytes += copies * coordinateBytesOf[flag];
    if constexpr (keep) {
      form.add(flag, copies, repeated);
      if (copies == 1)
        flags[i] = flag;
      else
        std::fill_n(flags.begin() + std::ptrdiff_t(i), copies, flag);
    }
    i += copies;
  }
  canonical = form.canonical();
  return p;
}

template <bool keep>
const std::uint8_t *readFlags(const BlockReader &reader, const std::uint8_t *start,
                              const std::uint8_t *end, std::size_t count,
                              std::vector<std::uint8_t> &flags, std::size_t &coordinateBytes,
                              bool &canonical) {
  // A point takes at most two bytes of flags: when that many are there, no
  // read needs checking.
  if (std::size_t(end - start) < 2 * count)
    return readFlagsFrom<keep, true>(&reader, start, end, count, flags, coordinateBytes, canonical);
  return readFlagsFrom<keep, false>(&reader, start, end, count, flags, coordinateBytes, canonical);
}

// One coordinate of a point from its flag and the bytes at p, which moves
// past them; clears sameForms when the delta is not in the form
// coordinateFlags would choose: a byte for a delta of 1 to 255 that does not
// wrap around 16 bits, nothing for 0, two bytes for the rest.
template <std::uint8_t shortVector, std::uint8_t sameOrPositive>
inline std::int32_t nextCoordinate(std::uint8_t flag, const std::uint8_t *&p, std::int32_t value,
                                   bool &sameForms) {
  if (flag & shortVector) {
    std::int32_t delta = flag & sameOrPositive ? *p : -std::int32_t(*p);
    ++p;
    std::int32_t next = value + delta;
    sameForms &= (delta != 0) & (next >= -32768) & (next <= 32767);
    return std::int16_t(next);
  }
  if (flag & sameOrPositive) return value;
  std::int32_t next = std::int16_t(std::uint16_t(value + (p[0] << 8 | p[1])));
  p += 2;
  std::int32_t delta = next - value;
  sameForms &= (delta <= -256) | (delta >= 256);
  return next;
}

// One coordinate per point, as deltas in the form the flag gives, from bytes
// known to hold them all. Returns the position after them. Also finds the
// range of the values and whether coordinateFlags would choose the same
// form for every delta; the pass for y also sets the on-curve bits.
template <std::int16_t GlyphPoint::*coordinate, bool setOnCurve, std::uint8_t shortVector,
          std::uint8_t sameOrPositive>
const std::uint8_t *decodeCoordinates(const std::uint8_t *p, const std::vector<std::uint8_t> &flags,
                                      std::span<GlyphPoint> points, std::int16_t &minimum,
                                      std::int16_t &maximum, bool &canonical) {
  std::int32_t value = 0;
  std::int32_t low = 32767, high = -32768;
  bool sameForms = true;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::uint8_t flag = flags[i];
    value = nextCoordinate<shortVector, sameOrPositive>(flag, p, value, sameForms);
    GlyphPoint &point = points[i];
    point.*coordinate = std::int16_t(value);
    if constexpr (setOnCurve) point.onCurve = flag & ON_CURVE_POINT;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  minimum = std::int16_t(low);
  maximum = std::int16_t(high);
  canonical &= sameForms;
  return p;
}

// One coordinate per point, as deltas in the form the flag gives.
template <std::int16_t GlyphPoint::*coordinate>
void readCoordinates(BlockReader &reader, const std::vector<std::uint8_t> &flags,
                     std::span<GlyphPoint> points, std::uint8_t shortVector,
                     std::uint8_t sameOrPositive) {
  std::uint16_t value = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::uint8_t flag = flags[i];
    if (flag & shortVector) {
      std::uint8_t delta = reader.readUInt8();
      value = std::uint16_t(flag & sameOrPositive ? value + delta : value - delta);
    } else if (!(flag & sameOrPositive)) {
      value = std::uint16_t(value + reader.readUInt16());
    }
    points[i].*coordinate = std::int16_t(value);
  }
}

// A step beyond a signed 16-bit delta would be read as a step to another
// point; wrapping it around would move the point for every reader that does
// not wrap.
[[noreturn]] void failStep(const util::String &glyphName, std::span<const GlyphPoint> points,
                           std::size_t index) {
  auto point = [&](std::size_t i) {
    return "point " + util::String::number(std::int64_t(i)) + " (" +
           util::String::number(points[i].x) + ", " + util::String::number(points[i].y) + ")";
  };
  throw Exception("Glyph \"" + glyphName + "\": the step from " + point(index - 1) + " to " +
                  point(index) + " does not fit in 16 bits");
}

// Sets the flag bits of one coordinate for every point, from its delta to the
// point before (the first point follows (0, 0)). Returns the bytes the
// coordinates take.
template <std::int16_t GlyphPoint::*coordinate>
std::size_t coordinateFlags(std::span<const GlyphPoint> points, std::vector<std::uint8_t> &flags,
                            std::uint8_t shortVector, std::uint8_t sameOrPositive,
                            bool mayWrap, const util::String &glyphName) {
  std::int32_t previous = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::int32_t value = points[i].*coordinate;
    std::int32_t delta = value - previous;
    if ((delta < -32768 || delta > 32767) && !mayWrap) failStep(glyphName, points, i);
    if (delta == 0) {
      flags[i] |= sameOrPositive;
    } else if (delta > -256 && delta < 256) {
      flags[i] |= delta > 0 ? shortVector | sameOrPositive : shortVector;
      bytes += 1;
    } else {
      bytes += 2;
    }
    previous = value;
  }
  return bytes;
}

// The number of equal flags from index on, at most 256 (one entry with a
// repeat count of up to 255).
std::size_t flagRun(const std::vector<std::uint8_t> &flags, std::size_t index) {
  std::size_t run = 1;
  while (run < 256 && index + run < flags.size() && flags[index + run] == flags[index]) ++run;
  return run;
}

// Writes one coordinate per point, in the form coordinateFlags chose, into
// bytes sized for them. Returns the position after them.
template <std::int16_t GlyphPoint::*coordinate>
std::uint8_t *encodeCoordinates(std::uint8_t *p, std::span<const GlyphPoint> points,
                                const std::vector<std::uint8_t> &flags, std::uint8_t shortVector,
                                std::uint8_t sameOrPositive) {
  std::int32_t previous = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::int32_t value = points[i].*coordinate;
    std::uint8_t flag = flags[i];
    if (flag & shortVector) {
      *p++ = std::uint8_t(std::abs(value - previous));
    } else if (!(flag & sameOrPositive)) {
      std::uint16_t delta = std::uint16_t(value - previous);
      *p++ = std::uint8_t(delta >> 8);
      *p++ = std::uint8_t(delta);
    }
    previous = value;
  }
  return p;
}

void checkOutlineSize(const ContourList &contours) {
  if (contours.pointCount() > 0xFFFF) throw Exception("Glyph has more than 65535 points");
  if (contours.contourCount() > 0x7FFF) throw Exception("Glyph has more than 32767 contours");
}

}  // namespace

// Glyph

Glyph::Glyph(Font *font, util::String name, HorizontalMetrics metrics) noexcept
    : name_(std::move(name)), metrics_(metrics), font_(font) {}

Glyph::~Glyph() = default;

const ComponentList &Glyph::components() const noexcept {
  static const ComponentList none;
  return none;
}

BoundingBox Glyph::boundingBox() {
  if (stale_) recomputeBoundingBox();
  return boundingBox_;
}

void Glyph::recomputeBoundingBox() {
  boundingBox_ = outlineBoundingBox(points());
  stale_ = false;
}

void addMetricsToHhea(HheaTable &hhea, bool empty, HorizontalMetrics metrics,
                      const BoundingBox &box) {
  if (empty) {
    hhea.updateAdvance(metrics.advanceWidth);
    return;
  }
  std::int16_t extent = std::int16_t(metrics.leftSideBearing + box.xMax - box.xMin);
  hhea.updateMetrics(metrics.advanceWidth, metrics.leftSideBearing,
                     std::int16_t(metrics.advanceWidth - extent), extent);
}

HorizontalMetrics metricsForBox(HorizontalMetrics metrics, std::int16_t readXMin,
                                std::int16_t writtenXMin, GlyphId id) {
  std::int32_t bearing = std::int32_t(metrics.leftSideBearing) + writtenXMin - readXMin;
  if (bearing < -32768 || bearing > 32767)
    throw Exception("Left side bearing of glyph " + util::String::number(id) +
                    " does not fit in 16 bits: " + util::String::number(bearing));
  metrics.leftSideBearing = std::int16_t(bearing);
  return metrics;
}

GlyphStatistics GlyphStatistics::of(Glyph &glyph, GlyphId id) {
  if (glyph.isEmpty())
    return {true, BoundingBox(), glyph.metrics(), glyph.name().view(), glyph.outlineStatistics()};
  BoundingBox box = glyph.boundingBox();
  HorizontalMetrics metrics = glyph.metrics();
  if (std::optional<std::int16_t> readXMin = glyph.readXMin())
    metrics = metricsForBox(metrics, *readXMin, box.xMin, id);
  return {false, box, metrics, glyph.name().view(), glyph.outlineStatistics()};
}

void Glyph::readBoundingBox(BlockReader &reader) {
  boundingBox_.xMin = reader.readInt16();
  boundingBox_.yMin = reader.readInt16();
  boundingBox_.xMax = reader.readInt16();
  boundingBox_.yMax = reader.readInt16();
  readXMin_ = boundingBox_.xMin;
  stale_ = true;
}

void Glyph::writeHeader(BlockWriter &writer, std::int16_t numberOfContours) {
  BoundingBox box = boundingBox();
  writer.writeInt16(numberOfContours);
  writer.writeInt16(box.xMin);
  writer.writeInt16(box.yMin);
  writer.writeInt16(box.xMax);
  writer.writeInt16(box.yMax);
}

void Glyph::writeInstructions(BlockWriter &writer) const {
  writer.writeUInt16(instructionSize());
  if (instructions_) writer.writeBlock(*instructions_);
}

// EmptyGlyph

EmptyGlyph::EmptyGlyph(Font *font, util::String name, HorizontalMetrics metrics) noexcept
    : Glyph(font, std::move(name), metrics) {
  stale_ = false;
}

OutlineStatistics EmptyGlyph::outlineStatistics() const {
  OutlineStatistics statistics;
  statistics.sizeOfInstructions = instructionSize();
  statistics.componentDepth = 1;
  return statistics;
}

// SimpleGlyph

SimpleGlyph::SimpleGlyph(Font *font, util::String name, HorizontalMetrics metrics,
                         BlockReader &reader, std::int16_t numberOfContours)
    : Glyph(font, std::move(name), metrics) {
  static SimpleGlyphRecord record;
  record.decode(reader, numberOfContours);
  boundingBox_ = record.storedBox;
  readXMin_ = record.storedBox.xMin;
  if (record.instructionLength > 0)
    instructions_ = util::makeCounted<Block>(record.instructions, record.instructionLength);
  ContourList contours(record.contourEnds);
  if (!record.points.empty())
    std::copy(record.points.begin(), record.points.end(), contours.mutablePoints(0).begin());
  contours_ = std::move(contours);
  GlyphPoint previous{0, 0, true};
  for (const GlyphPoint &point : contours_.points()) {
    if (!stepFits(previous, point)) keepsWrappedSteps_ = true;
    previous = point;
  }
}

SimpleGlyph::SimpleGlyph(Font *font, util::String name, HorizontalMetrics metrics,
                         ContourList contours)
    : Glyph(font, std::move(name), metrics) {
  setContours(std::move(contours));
}

void SimpleGlyph::setContours(ContourList contours) {
  checkOutlineSize(contours);
  contours_ = std::move(contours);
  markStale();
}

OutlineStatistics SimpleGlyph::outlineStatistics() const {
  OutlineStatistics statistics;
  statistics.points = pointCount();
  statistics.contours = contourCount();
  statistics.sizeOfInstructions = instructionSize();
  return statistics;
}

void SimpleGlyph::write(BlockWriter &writer) {
  std::span<const GlyphPoint> points = contours_.points();
  std::vector<std::uint8_t> &flags = scratchBuffer<std::uint8_t>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) flags[i] = points[i].onCurve ? ON_CURVE_POINT : 0;
  std::size_t coordinateBytes =
      coordinateFlags<&GlyphPoint::x>(points, flags, X_SHORT_VECTOR,
                                      X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR, keepsWrappedSteps_, name_) +
      coordinateFlags<&GlyphPoint::y>(points, flags, Y_SHORT_VECTOR,
                                      Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR, keepsWrappedSteps_, name_);
  // A flag equal to the next one starts a run: the flag with REPEAT_FLAG and
  // the number of further copies, at most 255 per entry.
  std::size_t flagBytes = 0;
  for (std::size_t i = 0; i < flags.size();) {
    std::size_t run = flagRun(flags, i);
    flagBytes += run == 1 ? 1 : 2;
    i += run;
  }

  writeHeader(writer, std::int16_t(contourCount()));
  std::uint16_t endPoint = 0xFFFF;
  for (std::size_t i = 0; i < contours_.contourCount(); ++i) {
    endPoint = std::uint16_t(endPoint + contours_.contour(i).size());
    writer.writeUInt16(endPoint);
  }
  writeInstructions(writer);

  std::uint8_t *p = writer.writeBytes(std::uint32_t(flagBytes + coordinateBytes));
  for (std::size_t i = 0; i < flags.size();) {
    std::size_t run = flagRun(flags, i);
    if (run == 1) {
      *p++ = flags[i];
    } else {
      *p++ = flags[i] | REPEAT_FLAG;
      *p++ = std::uint8_t(run - 1);
    }
    i += run;
  }
  p = encodeCoordinates<&GlyphPoint::x>(p, points, flags, X_SHORT_VECTOR,
                                        X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR);
  encodeCoordinates<&GlyphPoint::y>(p, points, flags, Y_SHORT_VECTOR,
                                    Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR);
}

// SimpleGlyphRecord

void SimpleGlyphRecord::decode(BlockReader &reader, std::int16_t numberOfContours,
                               bool withPoints) {
  const std::uint32_t recordStart = reader.position() - 2;
  storedBox.xMin = reader.readInt16();
  storedBox.yMin = reader.readInt16();
  storedBox.xMax = reader.readInt16();
  storedBox.yMax = reader.readInt16();
  std::size_t endCount = std::size_t(std::max<std::int16_t>(numberOfContours, 0));
  contourEnds.resize(endCount);
  std::uint16_t previous = 0;
  for (std::size_t i = 0; i < endCount; ++i) {
    std::uint16_t endPoint = reader.readUInt16();
    if (i > 0 && endPoint <= previous)
      throw Exception("Error in contour endpoints: " + util::String::number(endPoint) +
                      " follows " + util::String::number(previous));
    contourEnds[i] = std::uint32_t(endPoint) + 1;
    previous = endPoint;
  }
  std::size_t count = contourEnds.empty() ? 0 : contourEnds.back();
  if (count > 0xFFFF) throw Exception("Glyph has more than 65535 points");

  instructionLength = reader.readUInt16();
  instructions = reader.readBytes(instructionLength);

  if (withPoints) flags.resize(count);
  std::span<const std::uint8_t> data = reader.remainingBytes();
  const std::uint8_t *const start = data.data();
  const std::uint8_t *const end = start + data.size();
  const std::uint8_t *p = start;
  std::size_t coordinateBytes = 0;
  if (withPoints)
    p = readFlags<true>(reader, start, end, count, flags, coordinateBytes, canonical);
  else
    p = readFlags<false>(reader, start, end, count, flags, coordinateBytes, canonical);

  reader.skip(std::uint32_t(p - start));
  if (!withPoints && coordinateBytes <= std::size_t(end - p)) {
    reader.skip(std::uint32_t(coordinateBytes));
    points.clear();
    length = reader.position() - recordStart;
    return;
  }
  points.resize(count);
  std::span<GlyphPoint> pointSpan(points);
  if (coordinateBytes <= std::size_t(end - p)) {
    // All coordinates are there: decode them without checking every read.
    p = decodeCoordinates<&GlyphPoint::x, false, X_SHORT_VECTOR,
                          X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR>(p, flags, pointSpan, pointRange.xMin,
                                                                pointRange.xMax, canonical);
    decodeCoordinates<&GlyphPoint::y, true, Y_SHORT_VECTOR, Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR>(
        p, flags, pointSpan, pointRange.yMin, pointRange.yMax, canonical);
    reader.skip(std::uint32_t(coordinateBytes));
  } else {
    // Cut short: read one by one, so that the failing read reports itself.
    if (!withPoints) {
      flags.resize(count);
      std::size_t again = 0;
      readFlags<true>(reader, start, end, count, flags, again, canonical);
    }
    readCoordinates<&GlyphPoint::x>(reader, flags, pointSpan, X_SHORT_VECTOR,
                                    X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR);
    readCoordinates<&GlyphPoint::y>(reader, flags, pointSpan, Y_SHORT_VECTOR,
                                    Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR);
    for (std::size_t i = 0; i < count; ++i) points[i].onCurve = flags[i] & ON_CURVE_POINT;
  }
  length = reader.position() - recordStart;
}

namespace {

// The range of one coordinate of an outline, in half units: of the ends of
// its segments (on-curve points and the points between two control points)
// and of its control points.
struct AxisRange {
  std::int32_t endsLow = 2 * 32767;
  std::int32_t endsHigh = 2 * -32768;
  std::int32_t controlsLow = 2 * 32767;
  std::int32_t controlsHigh = 2 * -32768;

  void includeEnd(std::int32_t value2) {
    endsLow = std::min(endsLow, value2);
    endsHigh = std::max(endsHigh, value2);
  }
  void includeControl(std::int32_t value2) {
    controlsLow = std::min(controlsLow, value2);
    controlsHigh = std::max(controlsHigh, value2);
  }
  // Whether the control points lie within the range of the ends.
  bool controlsWithinEnds() const { return controlsLow >= endsLow && controlsHigh <= endsHigh; }
};

// Decodes one coordinate of every point from the bytes at p, known to hold
// them all, into its range. Returns the position after them; clears
// sameForms as nextCoordinate does. One coordinate at a time keeps the
// values of a pass in registers.
template <std::uint8_t shortVector, std::uint8_t sameOrPositive>
const std::uint8_t *measureAxis(const std::uint8_t *p, const std::uint8_t *flags,
                                std::span<const std::uint32_t> contourEnds, AxisRange &range,
                                bool &sameForms) {
  std::int32_t value = 0;
  bool forms = true;
  AxisRange found;
  std::uint32_t begin = 0;
  for (std::uint32_t end : contourEnds) {
    // A contour of one point is a point of the outline, on-curve or not.
    const std::uint8_t onCurve = end - begin == 1 ? 0 : ON_CURVE_POINT;
    std::uint8_t flag = flags[begin];
    value = nextCoordinate<shortVector, sameOrPositive>(flag, p, value, forms);
    const std::int32_t first = value;
    const bool firstOn = (flag & onCurve) == onCurve;
    if (firstOn)
      found.includeEnd(2 * value);
    else
      found.includeControl(2 * value);
    std::int32_t previous = value;
    bool previousOn = firstOn;
    for (std::uint32_t i = begin + 1; i < end; ++i) {
      flag = flags[i];
      value = nextCoordinate<shortVector, sameOrPositive>(flag, p, value, forms);
      const bool on = (flag & onCurve) == onCurve;
      if (on) {
        found.includeEnd(2 * value);
      } else {
        found.includeControl(2 * value);
        if (!previousOn) found.includeEnd(previous + value);
      }
      previous = value;
      previousOn = on;
    }
    if (!firstOn && !previousOn) found.includeEnd(previous + first);
    begin = end;
  }
  range = found;
  sameForms &= forms;
  return p;
}

}  // namespace

ExactBox SimpleGlyphRecord::measure(std::span<const std::uint8_t> record,
                                    std::int16_t numberOfContours) {
  const std::uint8_t *p = record.data() + 10;  // after the stored box
  contourEnds.resize(std::size_t(numberOfContours));
  for (std::uint32_t &end : contourEnds) {
    end = std::uint32_t(p[0] << 8 | p[1]) + 1;
    p += 2;
  }
  const std::size_t count = contourEnds.back();
  p += 2 + (p[0] << 8 | p[1]);  // the instructions

  // The flags, expanded. The buffer only grows, so that it is not cleared for
  // every glyph.
  if (flags.size() < count) flags.resize(count);
  std::uint8_t *expanded = flags.data();
  const std::uint8_t *const end = record.data() + record.size();
  std::size_t coordinateBytes = 0;
  bool flagsCanonical = false;
  p = readFlagsFrom<true, false>(nullptr, p, end, count, flags, coordinateBytes, flagsCanonical);

  // A curve lies within the hull of its control point and its ends; so when
  // every control point is within the box of the ends, that box is the
  // outline's.
  AxisRange x, y;
  bool sameForms = true;
  const std::uint8_t *yCoordinates =
      measureAxis<X_SHORT_VECTOR, X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR>(p, expanded, contourEnds,
                                                                        x, sameForms);
  measureAxis<Y_SHORT_VECTOR, Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR>(yCoordinates, expanded,
                                                                    contourEnds, y, sameForms);
  canonical = flagsCanonical && sameForms;
  // The points between control points lie within their range, so the
  // ranges of the ends and control points together are twice that of the
  // points.
  pointRange = {std::int16_t(std::min(x.endsLow, x.controlsLow) / 2),
                std::int16_t(std::min(y.endsLow, y.controlsLow) / 2),
                std::int16_t(std::max(x.endsHigh, x.controlsHigh) / 2),
                std::int16_t(std::max(y.endsHigh, y.controlsHigh) / 2)};
  if (x.controlsWithinEnds() && y.controlsWithinEnds())
    return {x.endsLow, y.endsLow, x.endsHigh, y.endsHigh, false};
  // A curve may reach beyond the ends: measure the curves one by one, from
  // the points decoded out of a copy of the record.
  BlockReader reader(util::makeCounted<Block>(record.data(), std::uint32_t(record.size())), 2);
  decode(reader, numberOfContours);
  return outlineExactBox(points, contourEnds);
}

// CompositeGlyph

CompositeGlyph::CompositeGlyph(Font *font, util::String name, HorizontalMetrics metrics,
                               BlockReader &reader)
    : Glyph(font, std::move(name), metrics) {
  readBoundingBox(reader);
  std::uint16_t flags;
  do {
    components_.push_back(readComponent(font, reader, flags));
  } while (flags & ComponentFlags::MORE_COMPONENTS);
  if (flags & ComponentFlags::WE_HAVE_INSTRUCTIONS) {
    std::uint16_t instructionLength = reader.readUInt16();
    instructions_ = reader.readBlock(instructionLength);
  }
}

void CompositeGlyph::addComponent(util::CountedPointer<GlyphComponent> component) {
  components_.push_back(std::move(component));
  markStale();
}

void CompositeGlyph::replaceComponent(std::size_t index,
                                      util::CountedPointer<GlyphComponent> component) {
  components_.at(index) = std::move(component);
  markStale();
}

void CompositeGlyph::write(BlockWriter &writer) {
  writeHeader(writer, -1);
  for (std::size_t i = 0; i < components_.size(); ++i) {
    std::uint16_t flags = i + 1 < components_.size() ? ComponentFlags::MORE_COMPONENTS
                          : instructions_            ? ComponentFlags::WE_HAVE_INSTRUCTIONS
                                                     : 0;
    components_[i]->write(writer, flags);
  }
  if (instructions_) writeInstructions(writer);
}

OutlineStatistics CompositeGlyph::outlineStatistics() const {
  OutlineStatistics statistics;
  statistics.compositePoints = pointCount();
  statistics.compositeContours = contourCount();
  statistics.sizeOfInstructions = instructionSize();
  // maxp's maxComponentElements is 16-bit.
  if (components_.size() > 0xFFFF) failTooLarge("components");
  statistics.componentElements = std::uint16_t(components_.size());
  statistics.componentDepth = componentDepth();
  return statistics;
}

std::uint16_t CompositeGlyph::pointCount() const {
  std::uint32_t count = 0;
  for (const auto &component : components_) {
    util::CountedPointer<Glyph> glyph = font_->glyph(component->glyphId());
    ComponentWalk walk(*glyph, component->glyphId());
    count += glyph->pointCount();
  }
  // Point numbers and maxp's maxCompositePoints are 16-bit.
  if (count > 0xFFFF) failTooLarge("points");
  return std::uint16_t(count);
}

std::uint16_t CompositeGlyph::contourCount() const {
  std::uint32_t count = 0;
  for (const auto &component : components_) {
    util::CountedPointer<Glyph> glyph = font_->glyph(component->glyphId());
    ComponentWalk walk(*glyph, component->glyphId());
    count += glyph->contourCount();
  }
  if (count > 0xFFFF) failTooLarge("contours");
  return std::uint16_t(count);
}

void CompositeGlyph::failTooLarge(const char *what) const {
  std::optional<FontContextGuard> font;
  if (font_ != nullptr) font.emplace(*font_);
  throw Exception("Composite glyph '" + name_ + "' has more than 65535 " + what);
}

std::uint16_t CompositeGlyph::componentDepth() const {
  if (components_.empty()) return 0;
  std::uint16_t deepest = 0;
  for (const auto &component : components_) {
    util::CountedPointer<Glyph> glyph = font_->glyph(component->glyphId());
    ComponentWalk walk(*glyph, component->glyphId());
    deepest = std::max(deepest, glyph->componentDepth());
  }
  return std::uint16_t(deepest + 1);
}

ContourList CompositeGlyph::points() const {
  ContourList outline;
  appendPoints(outline);
  return outline;
}

void CompositeGlyph::appendPoints(ContourList &outline) const {
  std::size_t base = outline.pointCount();
  for (const auto &component : components_) component->placeOnto(outline, base);
}

// ComponentWalk

ComponentWalk::ComponentWalk(const Glyph &glyph, GlyphId glyphId)
    : glyph_(glyph),
      glyphId_(glyphId),
      outer_(innermost_),
      depth_(innermost_ != nullptr ? innermost_->depth_ + 1 : 1) {
  componentCount_ = innermost_ != nullptr ? componentCount_ + 1 : 1;
  if (glyph.walking_ || depth_ > maximumDepth || componentCount_ > maximumComponents) refuse();
  glyph.walking_ = true;
  innermost_ = this;
}

ComponentWalk::~ComponentWalk() {
  glyph_.walking_ = false;
  innermost_ = outer_;
}

// Called before this walk joins the chain: the chain holds the walks that
// lead to it.
void ComponentWalk::refuse() const {
  std::optional<FontContextGuard> font;
  if (glyph_.font() != nullptr) font.emplace(*glyph_.font());
  if (componentCount_ > maximumComponents) {
    const ComponentWalk *outermost = outer_;
    while (outermost->outer_ != nullptr) outermost = outermost->outer_;
    throw Exception("Composite glyph " + util::String::number(outermost->glyphId_) + " has more than " +
                    util::String::number(maximumComponents) + " components at all its levels");
  }
  if (!glyph_.walking_) {
    // The deepest composite: its components would be one level too deep.
    throw Exception("Components of composite glyph " + util::String::number(outer_->glyphId_) +
                    " are nested more than " + util::String::number(maximumDepth) +
                    " levels deep");
  }
  // The glyphs of the cycle, each referring to the next and the last back to
  // the first: from the walk of this glyph inwards.
  std::vector<GlyphId> cycle;
  for (const ComponentWalk *walk = outer_; walk != nullptr; walk = walk->outer_) {
    cycle.push_back(walk->glyphId_);
    if (&walk->glyph_ == &glyph_) break;
  }
  if (cycle.size() <= 1)
    throw Exception("Composite glyph " + util::String::number(glyphId_) + " refers to itself");
  util::String glyphs;
  for (std::size_t i = cycle.size(); i-- > 0;) {
    if (i + 1 != cycle.size()) glyphs += i == 0 ? " and " : ", ";
    glyphs += util::String::number(cycle[i]);
  }
  throw Exception("Composite glyphs " + glyphs + " refer to each other in a cycle");
}

}  // namespace OpenType
