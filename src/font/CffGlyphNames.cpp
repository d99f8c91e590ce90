#include "font/CffGlyphNames.h"

#include <span>

#include "font/CffStandardStrings.h"
#include "sfnt/Exception.h"

namespace OpenType {

namespace {

using util::String;

// The Top DICT operators read; two-byte operators are 1200 and their second
// byte.
constexpr unsigned charsetOperator = 15;
constexpr unsigned charStringsOperator = 17;
constexpr unsigned rosOperator = 1230;

const char *const predefinedCharsetNames[] = {"ISOAdobe", "Expert", "ExpertSubset"};

[[noreturn]] void fail(const String &what) { throw Exception("'CFF ' table: " + what); }

// The table's block, read only where a check has found the bytes inside it.
class CffTable {
 public:
  explicit CffTable(const util::CountedPointer<Block> &block) : block_(block) {}

  std::uint32_t size() const noexcept { return block_->size(); }

  // A reader at offset, after checking that length bytes from there lie in
  // the table; `what` names those bytes in the failure.
  BlockReader at(std::uint64_t offset, std::uint64_t length, const char *what) const {
    if (offset + length > size())
      fail(String(what) + " at offset " + String::number(offset) + " runs past the end of the table" +
           endOfTable());
    return BlockReader(block_, std::uint32_t(offset));
  }

  // " (1200 bytes)"
  String endOfTable() const { return " (" + String::number(size()) + " bytes)"; }

 private:
  util::CountedPointer<Block> block_;
};

std::uint32_t readOffset(BlockReader &reader, std::uint8_t offSize) {
  std::uint32_t value = 0;
  for (std::uint8_t i = 0; i < offSize; ++i) value = value << 8 | reader.readUInt8();
  return value;
}

// An INDEX whose offsets have been checked: they start at 1, never decrease
// and end inside the table, so every object lies in it.
struct Index {
  const char *name = nullptr;
  std::uint16_t count = 0;
  std::uint8_t offSize = 0;
  // Where the offset array begins, and the byte before the data, which the
  // offsets count from.
  std::uint32_t offsets = 0;
  std::uint32_t base = 0;
  // The first byte after the INDEX.
  std::uint32_t end = 0;

  // The bytes of object i, i below count.
  String object(const CffTable &table, std::uint16_t i) const {
    BlockReader reader = table.at(offsets + std::uint64_t(i) * offSize, 2u * offSize, name);
    std::uint32_t start = readOffset(reader, offSize);
    std::uint32_t limit = readOffset(reader, offSize);
    return table.at(std::uint64_t(base) + start, limit - start, name).readString(limit - start);
  }
};

Index readIndex(const CffTable &table, std::uint32_t position, const char *name) {
  Index index;
  index.name = name;
  BlockReader reader = table.at(position, 2, name);
  index.count = reader.readUInt16();
  if (index.count == 0) {
    index.end = position + 2;
    return index;
  }
  reader = table.at(position, 3, name) + 2;
  index.offSize = reader.readUInt8();
  if (index.offSize < 1 || index.offSize > 4)
    fail(String(name) + " offSize " + String::number(index.offSize) + " is not 1 to 4");
  std::uint32_t arraySize = (index.count + 1u) * index.offSize;
  reader = table.at(position, 3 + std::uint64_t(arraySize), name) + 3;
  index.offsets = position + 3;
  index.base = index.offsets + arraySize - 1;
  std::uint32_t previous = 0;
  for (std::uint32_t i = 0; i <= index.count; ++i) {
    std::uint32_t offset = readOffset(reader, index.offSize);
    if (i == 0 && offset != 1) fail(String(name) + " offset 0 is " + String::number(offset) + ", not 1");
    if (offset < previous)
      fail(String(name) + " offset " + String::number(i) + " is " + String::number(offset) + ", less than offset " +
           String::number(i - 1) + " (" + String::number(previous) + ")");
    previous = offset;
  }
  std::uint64_t end = std::uint64_t(index.base) + previous;
  if (end > table.size())
    fail(String(name) + " offset " + String::number(index.count) + " is " + String::number(previous) +
         ", past the end of the table" + table.endOfTable());
  index.end = std::uint32_t(end);
  return index;
}

// What the Top DICT says of the glyphs.
struct TopDict {
  bool cidKeyed = false;
  std::uint32_t charset = 0;
  bool hasCharStrings = false;
  std::uint32_t charStrings = 0;
};

struct Operand {
  std::int32_t value = 0;
  bool real = false;
};

// The offset that an operator takes as its one integer operand.
std::uint32_t offsetOperand(const char *name, std::uint32_t operandCount, Operand operand) {
  if (operandCount != 1)
    fail("Top DICT gives the " + String(name) + " operator " + String::number(operandCount) + " operands, not 1");
  if (operand.real) fail("Top DICT gives the " + String(name) + " operator a real number, not an offset");
  if (operand.value < 0) fail(String(name) + " offset " + String::number(operand.value) + " is negative");
  return std::uint32_t(operand.value);
}

// Decodes the DICT at position: operands, each an integer or a real number,
// followed by their operator. Only the last operand and their count are
// kept, which is all that the operators read take.
TopDict readTopDict(std::uint32_t position, const String &bytes) {
  TopDict dict;
  std::size_t size = bytes.size();
  auto byte = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
  std::uint32_t operandCount = 0;
  Operand last;
  std::size_t i = 0;
  while (i < size) {
    std::size_t start = i;
    std::uint8_t b0 = byte(i);
    auto need = [&](std::size_t count) {
      if (start + count > size)
        fail("Top DICT ends inside an operand at offset " + String::number(position + start));
    };
    if (b0 <= 21) {
      unsigned op = b0;
      if (b0 == 12) {
        if (i + 1 >= size) fail("Top DICT ends inside an operator at offset " + String::number(position + start));
        op = 1200 + byte(i + 1);
        i += 2;
      } else {
        i += 1;
      }
      if (op == charsetOperator) dict.charset = offsetOperand("charset", operandCount, last);
      if (op == charStringsOperator) {
        dict.charStrings = offsetOperand("CharStrings", operandCount, last);
        dict.hasCharStrings = true;
      }
      if (op == rosOperator) dict.cidKeyed = true;
      operandCount = 0;
      continue;
    }
    Operand operand;
    if (b0 == 28) {
      need(3);
      operand.value = std::int16_t(byte(i + 1) << 8 | byte(i + 2));
      i += 3;
    } else if (b0 == 29) {
      need(5);
      operand.value = std::int32_t(std::uint32_t(byte(i + 1)) << 24 | std::uint32_t(byte(i + 2)) << 16 |
                                   std::uint32_t(byte(i + 3)) << 8 | byte(i + 4));
      i += 5;
    } else if (b0 == 30) {
      // A real number: nibbles up to the one of 0xF that ends it.
      operand.real = true;
      for (++i;; ++i) {
        if (i >= size) fail("Top DICT ends inside an operand at offset " + String::number(position + start));
        std::uint8_t nibbles = byte(i);
        if ((nibbles >> 4) == 0xF || (nibbles & 0xF) == 0xF) break;
      }
      ++i;
    } else if (b0 >= 32 && b0 <= 246) {
      operand.value = b0 - 139;
      i += 1;
    } else if (b0 >= 247 && b0 <= 250) {
      need(2);
      operand.value = (b0 - 247) * 256 + byte(i + 1) + 108;
      i += 2;
    } else if (b0 >= 251 && b0 <= 254) {
      need(2);
      operand.value = -(b0 - 251) * 256 - byte(i + 1) - 108;
      i += 2;
    } else {
      fail("Top DICT has the reserved byte " + String::number(b0) + " at offset " + String::number(position + start));
    }
    ++operandCount;
    last = operand;
  }
  if (operandCount != 0) fail("Top DICT ends with operands that no operator takes");
  return dict;
}

// The SID, or for a CID-keyed font the CID, of each glyph after glyph 0.
std::vector<std::uint32_t> readCharset(const CffTable &table, std::uint32_t offset, std::uint16_t glyphCount) {
  std::vector<std::uint32_t> numbers;
  std::uint32_t others = glyphCount - 1u;
  numbers.reserve(others);
  if (offset <= 2) {
    std::span<const std::uint16_t> predefined = cffPredefinedCharset(offset);
    if (glyphCount > predefined.size())
      fail("the predefined charset " + String(predefinedCharsetNames[offset]) + " names " +
           String::number(predefined.size()) + " glyphs where the font has " + String::number(glyphCount));
    numbers.assign(predefined.begin() + 1, predefined.begin() + glyphCount);
    return numbers;
  }
  if (offset >= table.size())
    fail("charset offset " + String::number(offset) + " past the end of the table" + table.endOfTable());
  std::uint8_t format = table.at(offset, 1, "charset").readUInt8();
  if (format == 0) {
    BlockReader reader = table.at(offset, 1 + 2 * std::uint64_t(others), "charset") + 1;
    for (std::uint32_t glyph = 0; glyph < others; ++glyph) numbers.push_back(reader.readUInt16());
    return numbers;
  }
  if (format != 1 && format != 2) fail("unknown charset format " + String::number(format));
  // Ranges of consecutive numbers, with a count of 8 bits in format 1 and
  // of 16 in format 2, up to the last glyph.
  std::uint32_t rangeSize = format == 1 ? 3 : 4;
  std::uint64_t position = std::uint64_t(offset) + 1;
  std::uint32_t covered = 1;
  while (covered < glyphCount) {
    BlockReader range = table.at(position, rangeSize, "charset range");
    std::uint32_t first = range.readUInt16();
    std::uint32_t left = format == 1 ? range.readUInt8() : range.readUInt16();
    position += rangeSize;
    covered += left + 1;
    if (covered > glyphCount)
      fail("charset ranges name " + String::number(covered) + " glyphs where the font has " +
           String::number(glyphCount));
    for (std::uint32_t number = first; number <= first + left; ++number) numbers.push_back(number);
  }
  return numbers;
}

}  // namespace

CffGlyphNames readCffGlyphNames(const util::CountedPointer<Block> &cff, std::uint16_t glyphCount) {
  CffTable table(cff);
  BlockReader header = table.at(0, 4, "header");
  std::uint8_t major = header.readUInt8();
  header.skip(1);
  std::uint8_t headerSize = header.readUInt8();
  std::uint8_t offSize = header.readUInt8();
  if (major != 1) fail("unsupported major version " + String::number(major));
  if (headerSize < 4) fail("header size " + String::number(headerSize) + " is less than 4");
  if (offSize < 1 || offSize > 4) fail("header offSize " + String::number(offSize) + " is not 1 to 4");

  Index names = readIndex(table, headerSize, "Name INDEX");
  Index topDicts = readIndex(table, names.end, "Top DICT INDEX");
  Index strings = readIndex(table, topDicts.end, "String INDEX");
  readIndex(table, strings.end, "Global Subr INDEX");
  // A font in OpenType is one font: a font set is not read.
  if (topDicts.count != 1)
    fail("Top DICT INDEX holds " + String::number(topDicts.count) + " fonts, not 1");
  TopDict dict = readTopDict(topDicts.base + 1, topDicts.object(table, 0));

  if (!dict.hasCharStrings) fail("Top DICT has no CharStrings offset");
  if (dict.charStrings >= table.size())
    fail("CharStrings offset " + String::number(dict.charStrings) + " past the end of the table" +
         table.endOfTable());
  Index charStrings = readIndex(table, dict.charStrings, "CharStrings INDEX");
  if (charStrings.count != glyphCount)
    fail("CharStrings INDEX holds " + String::number(charStrings.count) + " glyphs where the font has " +
         String::number(glyphCount));
  CffGlyphNames result{{}, dict.cidKeyed};
  if (glyphCount == 0) return result;

  std::vector<std::uint32_t> numbers = readCharset(table, dict.charset, glyphCount);
  std::vector<util::String> &glyphNames = result.names;
  glyphNames.reserve(glyphCount);
  glyphNames.emplace_back(".notdef");
  std::uint32_t lastSid = cffStandardStringCount - 1u + strings.count;
  for (std::uint32_t glyph = 1; glyph < glyphCount; ++glyph) {
    std::uint32_t number = numbers[glyph - 1];
    if (dict.cidKeyed) {
      glyphNames.push_back("cid" + String::number(number, 10, 5));
    } else if (number < cffStandardStringCount) {
      glyphNames.emplace_back(cffStandardString(std::uint16_t(number)));
    } else if (number <= lastSid) {
      glyphNames.push_back(strings.object(table, std::uint16_t(number - cffStandardStringCount)));
    } else {
      fail("glyph " + String::number(glyph) + " has SID " + String::number(number) + ", past the last SID " +
           String::number(lastSid));
    }
  }
  return result;
}

}  // namespace OpenType
