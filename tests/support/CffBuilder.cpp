/*
 * Builds CFF tables and their parts for tests, writing each byte directly. cffTable lays out the
 * whole table from CffFields. It uses cffIndex for every INDEX and cffInteger for the Top DICT
 * offsets, and it measures the parts before it writes the offsets into the DICT. cffFont then
 * wraps the finished table in an OTTO font.
 */
#include "support/CffBuilder.h"

#include "support/FontBuilder.h"

namespace fixture {

namespace {

// Writes the offset big-endian in exactly offSize bytes; offset 0x0102 with offSize 3 gives 00 01
// 02, and any higher bytes are dropped.
void writeOffset(ByteWriter &writer, std::uint32_t offset, std::uint8_t offSize) {
  for (int shift = 8 * (offSize - 1); shift >= 0; shift -= 8) writer.u8(std::uint8_t(offset >> shift));
}

}  // namespace

std::string cffIndex(const std::vector<std::string> &objects, std::uint8_t offSize) {
  ByteWriter writer;
  writer.u16(std::uint16_t(objects.size()));
  // An empty INDEX is its two-byte count of 0 alone, with no offSize or offsets.
  if (objects.empty()) return writer.bytes();
  // Offsets start at 1, so the last one is one past the data; objects "ab" and "c" give last 4,
  // offSize 1 and offsets 1, 3, 4.
  std::uint32_t last = 1;
  for (const std::string &object : objects) last += std::uint32_t(object.size());
  if (offSize == 0) offSize = last <= 0xFF ? 1 : last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
  writer.u8(offSize);
  std::uint32_t offset = 1;
  writeOffset(writer, offset, offSize);
  for (const std::string &object : objects) writeOffset(writer, offset += std::uint32_t(object.size()), offSize);
  for (const std::string &object : objects) writer.raw(object);
  return writer.bytes();
}

// Always five bytes, so the size of a DICT holding it never depends on the offset later written
// into it.
std::string cffInteger(std::int32_t value) { return ByteWriter().u8(29).u32(std::uint32_t(value)).bytes(); }

std::string cffCharset0(const std::vector<std::uint16_t> &numbers) {
  ByteWriter writer;
  writer.u8(0);
  for (std::uint16_t number : numbers) writer.u16(number);
  return writer.bytes();
}

// Format 1 stores each left count in one byte; any other format stores it in two.
std::string cffCharsetRanges(std::uint8_t format, const std::vector<CffRange> &ranges) {
  ByteWriter writer;
  writer.u8(format);
  for (CffRange range : ranges) {
    writer.u16(range.first);
    if (format == 1)
      writer.u8(std::uint8_t(range.left));
    else
      writer.u16(range.left);
  }
  return writer.bytes();
}

std::string cffTable(const CffFields &f) {
  // ROS: the registry and ordering SIDs and the supplement, all 0.
  std::string ros = f.cidKeyed ? bytes("8B 8B 8B 0C1E") : std::string();
  // A raw Top DICT replaces the built one, and the offsets are then ignored; operator 15 is
  // charset and 17 is CharStrings.
  auto topDict = [&](std::int32_t charset, std::int32_t charStrings) {
    if (f.rawTopDict) return *f.rawTopDict;
    std::string dict = ros + f.topDict;
    if (f.withCharset) dict += cffInteger(charset) + '\x0F';
    if (f.withCharStrings) dict += cffInteger(charStrings) + '\x11';
    return dict;
  };
  std::string header = bytes("01 00 04 04");
  std::string names = cffIndex(std::vector<std::string>(f.fontCount, "F"));
  std::string strings = f.rawStringIndex ? *f.rawStringIndex : cffIndex(f.strings);
  // Each glyph's charstring is the single byte 0x0E.
  std::string charStrings = cffIndex(std::vector<std::string>(f.glyphCount, "\x0E"));
  // The offsets take five bytes whatever they are, so the Top DICT INDEX
  // has its size before they are known.
  std::size_t topDictsSize = cffIndex(std::vector<std::string>(f.fontCount, topDict(0, 0))).size();
  // The 2 is the empty Global Subr INDEX. One font, glyph count 1 and no strings give 4 + 6 + 17 +
  // 2 + 2 = 31.
  std::int32_t dataAt = std::int32_t(header.size() + names.size() + topDictsSize + strings.size() + 2);
  std::int32_t charsetAt = f.charsetAtEnd ? dataAt + std::int32_t(charStrings.size()) : dataAt;
  std::int32_t charStringsAt = f.charsetAtEnd ? dataAt : dataAt + std::int32_t(f.charset.size());
  // An explicit offset wins; otherwise an empty charset makes the operand the predefined charset's
  // number.
  std::int32_t charset = f.charsetOffset.value_or(f.charset.empty() ? f.predefinedCharset : charsetAt);
  std::string dict = topDict(charset, f.charStringsOffset.value_or(charStringsAt));
  std::string topDicts = cffIndex(std::vector<std::string>(f.fontCount, dict));
  std::string data = f.charsetAtEnd ? charStrings + f.charset : f.charset + charStrings;
  return header + names + topDicts + strings + bytes("0000") + data;
}

// maxp version 0.5 holds only numGlyphs, and hmtx gets a full metric for every glyph.
FontBuilder cffFont(const std::string &cff, std::uint16_t glyphCount) {
  HheaFields hhea;
  hhea.advanceWidthMax = 500;
  hhea.numberOfHMetrics = glyphCount;
  PostHeader post;
  post.version = 0x00030000;
  return FontBuilder()
      .sfntVersion(0x4F54544F)
      .add("CFF ", cff)
      .add("head", headTable())
      .add("hhea", hheaTable(hhea))
      .add("hmtx", hmtxTable(std::vector<Metric>(glyphCount, Metric{500, 0})))
      .add("maxp", ByteWriter().u32(0x00005000).u16(glyphCount).bytes())
      .add("post", postHeader(post));
}

}  // namespace fixture
