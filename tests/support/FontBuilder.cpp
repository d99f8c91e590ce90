/*
 * Builds test fonts as raw bytes. ByteWriter appends big-endian values, and the table functions
 * fill fixed table layouts from field structs. FontBuilder collects tagged tables and writes the
 * sfnt directory and the padded table data in build(). trueTypeFont derives head, maxp, hhea, loca
 * and post from a list of glyph records. sanitizableFont adds cmap, name and OS/2 to that font and
 * sorts the tables.
 */
#include "support/FontBuilder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace fixture {

std::string bytes(std::string_view hex) {
  std::string result;
  // Holds the first digit of a pending pair, or -1 between pairs.
  int high = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
    if (digit < 0) throw std::invalid_argument("not a hex digit");
    if (high < 0) {
      high = digit;
    } else {
      result += char(high << 4 | digit);
      high = -1;
    }
  }
  // A leftover half byte is refused rather than dropped.
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return result;
}

std::string hex(std::string_view bytes) {
  std::string result;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Puts a space before every even byte index after the first, so three bytes read "0001 02".
    if (i > 0 && i % 2 == 0) result += ' ';
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    result += "0123456789ABCDEF"[byte >> 4];
    result += "0123456789ABCDEF"[byte & 15];
  }
  return result;
}

std::string hex(const OpenType::Block &block) {
  return hex(std::string_view(reinterpret_cast<const char *>(block.bytes()), block.size()));
}

util::CountedPointer<OpenType::Block> block(std::string_view bytes) {
  return util::makeCounted<OpenType::Block>(bytes.data(), std::uint32_t(bytes.size()));
}

ByteWriter &ByteWriter::u8(std::uint8_t value) {
  bytes_ += char(value);
  return *this;
}

ByteWriter &ByteWriter::u16(std::uint16_t value) {
  return u8(std::uint8_t(value >> 8)).u8(std::uint8_t(value));
}

ByteWriter &ByteWriter::u32(std::uint32_t value) {
  return u16(std::uint16_t(value >> 16)).u16(std::uint16_t(value));
}

ByteWriter &ByteWriter::u64(std::uint64_t value) {
  return u32(std::uint32_t(value >> 32)).u32(std::uint32_t(value));
}

ByteWriter &ByteWriter::tag(std::string_view tag) {
  if (tag.size() != 4) throw std::invalid_argument("tags have four characters");
  return raw(tag);
}

ByteWriter &ByteWriter::raw(std::string_view bytes) {
  bytes_ += bytes;
  return *this;
}

ByteWriter &ByteWriter::zeros(std::size_t count) {
  bytes_.append(count, '\0');
  return *this;
}

std::string headTable(const HeadFields &f) {
  return ByteWriter()
      .u32(f.version)
      .u32(f.fontRevision)
      .u32(f.checkSumAdjustment)
      .u32(f.magicNumber)
      .u16(f.flags)
      .u16(f.unitsPerEm)
      .u64(f.created)
      .u64(f.modified)
      .i16(f.xMin)
      .i16(f.yMin)
      .i16(f.xMax)
      .i16(f.yMax)
      .u16(f.macStyle)
      .u16(f.lowestRecPPEM)
      .i16(f.fontDirectionHint)
      .i16(f.indexToLocFormat)
      .i16(f.glyphDataFormat)
      .bytes();
}

std::string hheaTable(const HheaFields &f) {
  return ByteWriter()
      .u32(f.version)
      .i16(f.ascender)
      .i16(f.descender)
      .i16(f.lineGap)
      .u16(f.advanceWidthMax)
      .i16(f.minLeftSideBearing)
      .i16(f.minRightSideBearing)
      .i16(f.xMaxExtent)
      .i16(f.caretSlopeRise)
      .i16(f.caretSlopeRun)
      .i16(f.caretOffset)
      .i16(f.reserved)
      .i16(f.reserved)
      .i16(f.reserved)
      .i16(f.reserved)
      .i16(f.metricDataFormat)
      .u16(f.numberOfHMetrics)
      .bytes();
}

std::string maxpTable(const MaxpFields &f) {
  return ByteWriter()
      .u32(f.version)
      .u16(f.numGlyphs)
      .u16(f.maxPoints)
      .u16(f.maxContours)
      .u16(f.maxCompositePoints)
      .u16(f.maxCompositeContours)
      .u16(f.maxZones)
      .u16(f.maxTwilightPoints)
      .u16(f.maxStorage)
      .u16(f.maxFunctionDefs)
      .u16(f.maxInstructionDefs)
      .u16(f.maxStackElements)
      .u16(f.maxSizeOfInstructions)
      .u16(f.maxComponentElements)
      .u16(f.maxComponentDepth)
      .bytes();
}

std::string hmtxTable(const std::vector<Metric> &full, const std::vector<std::int16_t> &bearings) {
  ByteWriter writer;
  for (const Metric &metric : full) writer.u16(metric.advanceWidth).i16(metric.leftSideBearing);
  for (std::int16_t bearing : bearings) writer.i16(bearing);
  return writer.bytes();
}

std::string locaTable(const std::vector<std::uint32_t> &offsets, bool longFormat) {
  ByteWriter writer;
  for (std::uint32_t offset : offsets) {
    if (longFormat)
      writer.u32(offset);
    else
      writer.u16(std::uint16_t(offset / 2));
  }
  return writer.bytes();
}

// The four zero words are the memory fields, making the header 32 bytes.
std::string postHeader(const PostHeader &h) {
  return ByteWriter()
      .u32(h.version)
      .u32(h.italicAngle)
      .i16(h.underlinePosition)
      .i16(h.underlineThickness)
      .u32(h.isFixedPitch)
      .u32(0)
      .u32(0)
      .u32(0)
      .u32(0)
      .bytes();
}

std::string postTable(const std::vector<std::uint16_t> &indices,
                      const std::vector<std::string> &strings, const PostHeader &header) {
  ByteWriter writer;
  // numGlyphs is taken as the number of indices; each string becomes a Pascal string, its length
  // cut to eight bits.
  writer.raw(postHeader(header)).u16(std::uint16_t(indices.size()));
  for (std::uint16_t index : indices) writer.u16(index);
  for (const std::string &text : strings) writer.u8(std::uint8_t(text.size())).raw(text);
  return writer.bytes();
}

std::string simpleGlyph(const std::vector<std::vector<Point>> &contours) {
  // Starts at the extremes so the first point sets the box.
  std::int16_t xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
  std::vector<Point> points;
  std::vector<std::uint16_t> endPoints;
  for (const auto &contour : contours) {
    for (const Point &point : contour) {
      xMin = std::min(xMin, point.x);
      yMin = std::min(yMin, point.y);
      xMax = std::max(xMax, point.x);
      yMax = std::max(yMax, point.y);
      points.push_back(point);
    }
    endPoints.push_back(std::uint16_t(points.size() - 1));
  }
  ByteWriter writer;
  writer.i16(std::int16_t(contours.size())).i16(xMin).i16(yMin).i16(xMax).i16(yMax);
  for (std::uint16_t end : endPoints) writer.u16(end);
  writer.u16(0);                                                    // instructionLength
  // Flag 0x01 sets on-curve with neither the short nor the same bit, so every coordinate is a
  // 16-bit delta.
  for (std::size_t i = 0; i < points.size(); ++i) writer.u8(0x01);  // on curve, word deltas
  // Deltas run from the previous point; x values 20, 120, 20 are written as 20, 100, -100.
  std::int16_t previous = 0;
  for (const Point &point : points) {
    writer.i16(std::int16_t(point.x - previous));
    previous = point.x;
  }
  previous = 0;
  for (const Point &point : points) {
    writer.i16(std::int16_t(point.y - previous));
    previous = point.y;
  }
  return writer.bytes();
}

std::vector<FixtureGlyph> triangleGlyphs(int count) {
  std::vector<FixtureGlyph> glyphs;
  for (int i = 0; i < count; ++i) {
    // Sizes cycle 100 to 590 every 50 glyphs. Glyph 3 has size 130, points (20,0), (150,0),
    // (20,130), advance 230 and a bearing of 20 that equals its xMin.
    std::int16_t size = std::int16_t(100 + 10 * (i % 50));
    glyphs.push_back({i == 0 ? ".notdef" : "glyph" + std::to_string(i), std::uint16_t(size + 100),
                      20, simpleGlyph({{{20, 0}, {std::int16_t(20 + size), 0}, {20, size}}})});
  }
  return glyphs;
}

FontBuilder &FontBuilder::add(std::string_view tag, std::string data) {
  if (tag.size() != 4) throw std::invalid_argument("tags have four characters");
  // Duplicate tags are kept; find, set and remove act on the first one.
  tables_.push_back(Entry{std::string(tag), std::move(data)});
  return *this;
}

FontBuilder &FontBuilder::sortTables() {
  // Compares tags bytewise, so uppercase tags such as "OS/2" come before lowercase ones; the
  // stable sort keeps duplicates in the order they were added.
  std::stable_sort(tables_.begin(), tables_.end(),
                   [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
  return *this;
}

FontBuilder::Entry &FontBuilder::find(std::string_view tag) {
  for (Entry &entry : tables_)
    if (entry.tag == tag) return entry;
  throw std::invalid_argument("no such fixture table: " + std::string(tag));
}

FontBuilder &FontBuilder::set(std::string_view tag, std::string data) {
  find(tag).data = std::move(data);
  return *this;
}

FontBuilder &FontBuilder::remove(std::string_view tag) {
  Entry &entry = find(tag);
  // Turns the entry's address back into its index in the vector.
  tables_.erase(tables_.begin() + (&entry - tables_.data()));
  return *this;
}

FontBuilder &FontBuilder::sfntVersion(std::uint32_t version) {
  version_ = version;
  return *this;
}

FontBuilder &FontBuilder::slackBefore(std::string_view tag, std::uint32_t count) {
  find(tag).slack = count;
  return *this;
}

FontBuilder &FontBuilder::unaligned() {
  aligned_ = false;
  return *this;
}

// Changes only the directory record; the data stays where build() puts it.
FontBuilder &FontBuilder::offset(std::string_view tag, std::uint32_t offset) {
  Entry &entry = find(tag);
  entry.offsetGiven = true;
  entry.offset = offset;
  return *this;
}

FontBuilder &FontBuilder::length(std::string_view tag, std::uint32_t length) {
  Entry &entry = find(tag);
  entry.lengthGiven = true;
  entry.length = length;
  return *this;
}

namespace {

// Sums big-endian 32-bit words modulo 2^32, padding a short last word with zeros: bytes 01 02 03
// count as 0x01020300.
std::uint32_t checksum(std::string_view data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j)
      word = word << 8 | (i + j < data.size() ? static_cast<unsigned char>(data[i + j]) : 0u);
    sum += word;
  }
  return sum;
}

}  // namespace

std::string FontBuilder::build() const {
  std::uint16_t numTables = std::uint16_t(tables_.size());
  // power ends as the largest power of two not above numTables; 7 tables give power 4, selector 2,
  // searchRange 64 and rangeShift 48.
  std::uint16_t power = 1, selector = 0;
  while (power * 2u <= numTables) {
    power = std::uint16_t(power * 2);
    ++selector;
  }
  ByteWriter directory;
  directory.u32(version_)
      .u16(numTables)
      .u16(std::uint16_t(16 * power))
      .u16(selector)
      .u16(std::uint16_t(16 * numTables - 16 * power));
  ByteWriter data;
  // Data begins after the 12-byte header and one 16-byte record per table.
  std::size_t start = 12 + 16 * tables_.size();
  for (const Entry &entry : tables_) {
    // Alignment uses the absolute file position, and slack is added after it, so a table with
    // slack may start unaligned. The checksum covers the table's own bytes, not the padding.
    if (aligned_) data.zeros((4 - (start + data.bytes().size()) % 4) % 4);
    data.zeros(entry.slack);
    std::uint32_t offset = std::uint32_t(start + data.bytes().size());
    data.raw(entry.data);
    directory.tag(entry.tag)
        .u32(checksum(entry.data))
        .u32(entry.offsetGiven ? entry.offset : offset)
        .u32(entry.lengthGiven ? entry.length : std::uint32_t(entry.data.size()));
  }
  return directory.bytes() + data.bytes();
}

void FontBuilder::write(const std::string &path) const {
  std::string font = build();
  // Truncates any existing file; a failed open or write leaves the stream failed and raises the
  // error below.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(font.data(), std::streamsize(font.size()));
  if (!file) throw std::runtime_error("could not write fixture " + path);
}

FontBuilder trueTypeFont(const std::vector<FixtureGlyph> &glyphs) {
  std::uint16_t count = std::uint16_t(glyphs.size());
  std::string glyf;
  std::vector<std::uint32_t> offsets;
  std::vector<Metric> metrics;
  std::vector<std::uint16_t> nameIndices;
  std::vector<std::string> names;
  HeadFields head;
  head.xMin = head.yMin = 32767;
  head.xMax = head.yMax = -32768;
  MaxpFields maxp;
  maxp.numGlyphs = count;
  HheaFields hhea;
  hhea.numberOfHMetrics = count;
  bool anyOutline = false;
  for (const FixtureGlyph &glyph : glyphs) {
    // Each record is padded to 4 bytes, so every loca offset is even.
    offsets.push_back(std::uint32_t(glyf.size()));
    glyf += glyph.glyf;
    glyf.append((4 - glyf.size() % 4) % 4, '\0');
    metrics.push_back({glyph.advanceWidth, glyph.leftSideBearing});
    // Indices from 258 point past the standard Macintosh names into this table's own strings, in
    // glyph order.
    nameIndices.push_back(std::uint16_t(258 + names.size()));
    names.push_back(glyph.name);
    hhea.advanceWidthMax = std::max(hhea.advanceWidthMax, glyph.advanceWidth);
    // A record under 10 bytes has no header to read and adds nothing to the box or the maxima.
    if (glyph.glyf.size() < 10) continue;
    // Box and statistics from the record's own header fields.
    auto field = [&](std::size_t at) {
      return std::int16_t(std::uint16_t(static_cast<unsigned char>(glyph.glyf[at]) << 8 |
                                        static_cast<unsigned char>(glyph.glyf[at + 1])));
    };
    std::int16_t contours = field(0);
    head.xMin = std::min(head.xMin, field(2));
    head.yMin = std::min(head.yMin, field(4));
    head.xMax = std::max(head.xMax, field(6));
    head.yMax = std::max(head.yMax, field(8));
    if (contours > 0) {
      maxp.maxContours = std::max<std::uint16_t>(maxp.maxContours, std::uint16_t(contours));
      // The last endPtsOfContours entry, at byte 10 + 2 × (contours − 1), plus one gives the point
      // count.
      std::uint16_t points = std::uint16_t(field(10 + 2 * (contours - 1)) + 1);
      maxp.maxPoints = std::max(maxp.maxPoints, points);
    }
    anyOutline = true;
  }
  offsets.push_back(std::uint32_t(glyf.size()));
  // Without outlines the sentinel extremes would stay, so the box becomes all zeros.
  if (!anyOutline) head.xMin = head.yMin = head.xMax = head.yMax = 0;
  // 0x1FFFE is twice 0xFFFF, the largest offset that short loca can store.
  bool longLoca = glyf.size() > 0x1FFFE;
  head.indexToLocFormat = longLoca ? 1 : 0;

  FontBuilder font;
  font.add("glyf", glyf)
      .add("head", headTable(head))
      .add("hhea", hheaTable(hhea))
      .add("hmtx", hmtxTable(metrics))
      .add("loca", locaTable(offsets, longLoca))
      .add("maxp", maxpTable(maxp))
      .add("post", postTable(nameIndices, names));
  return font;
}

FontBuilder sanitizableFont(const std::vector<FixtureGlyph> &glyphs, std::uint16_t firstCharacter) {
  ByteWriter cmap;
  cmap.u16(0).u16(1);          // version, numTables
  cmap.u16(3).u16(1).u32(12);  // Windows Unicode BMP, at offset 12
  // With no first character, or only glyph 0, the cmap has just the closing segment, which maps
  // 0xFFFF through idDelta 1 to glyph 0.
  if (firstCharacter == 0 || glyphs.size() < 2) {
    // Format 4 with the closing segment alone.
    cmap.u16(4).u16(24).u16(0).u16(2).u16(2).u16(0).u16(0);
    cmap.u16(0xFFFF).u16(0).u16(0xFFFF).u16(1).u16(0);
  } else {
    // Format 4 with one segment mapping by idDelta, then the closing one:
    // format, length, language, segCountX2, searchRange, entrySelector,
    // rangeShift, then endCode, reservedPad, startCode, idDelta and
    // idRangeOffset for each segment.
    cmap.u16(4).u16(32).u16(0).u16(4).u16(4).u16(1).u16(0);
    // The segment spans first + 1 to first + n − 1, and idDelta −first maps character first + i to
    // glyph i. With 0xE000, U+E001 + 0x2000 wraps to glyph 1.
    cmap.u16(std::uint16_t(firstCharacter + glyphs.size() - 1)).u16(0xFFFF).u16(0);
    cmap.u16(std::uint16_t(firstCharacter + 1)).u16(0xFFFF);
    cmap.u16(std::uint16_t(-firstCharacter)).u16(1);
    cmap.u16(0).u16(0);
  }
  ByteWriter name;
  // storageOffset 6 is the header size when there are no records.
  name.u16(0).u16(0).u16(6);  // format, count, storageOffset
  ByteWriter os2;             // version 0
  // Version 0 holds xAvgCharWidth 500, weight class 400, width class 5 and fsType 0; the table
  // ends at 78 bytes.
  os2.u16(0).i16(500).u16(400).u16(5).u16(0);
  for (std::int16_t value : {100, 100, 0, 0, 100, 100, 0, 200, 50, 250}) os2.i16(value);
  os2.i16(0).zeros(10).zeros(16).tag("TEST");  // sFamilyClass, panose, ranges, vendor
  os2.u16(0x40).u16(0x20).u16(0x20);           // fsSelection REGULAR, first and last char
  os2.i16(800).i16(-200).i16(0).u16(800).u16(200);
  FontBuilder font = trueTypeFont(glyphs);
  // Validators refuse a glyf table of no bytes.
  bool anyOutline = false;
  for (const FixtureGlyph &glyph : glyphs) anyOutline |= !glyph.glyf.empty();
  // An empty glyf becomes one zero byte.
  if (!anyOutline) font.set("glyf", std::string(1, '\0'));
  font.add("cmap", cmap.bytes()).add("name", name.bytes()).add("OS/2", os2.bytes());
  // Sorting comes last, after the cmap, name and OS/2 tables are added, so the font lists every
  // table in tag order.
  return font.sortTables();
}

}  // namespace fixture
