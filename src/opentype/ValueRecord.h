#pragma once

#include <cstddef>
#include <cstdint>

namespace OpenType {
class BlockReader;
class BlockWriter;
}  // namespace OpenType

// A positioning value: the fields given and the ValueFormat bits naming them.
struct ValueRecord {
  enum : std::uint16_t { XPlacementBit = 0x1, YPlacementBit = 0x2, XAdvanceBit = 0x4, YAdvanceBit = 0x8 };
  std::int16_t XPlacement = 0;
  std::int16_t YPlacement = 0;
  std::int16_t XAdvance = 0;
  std::int16_t YAdvance = 0;
  std::uint16_t format = 0;
};

// Writes the fields whose bits are set in valueFormat, in format order; a
// ValueFormat of 0 writes nothing.
void writeValueRecord(const ValueRecord &record, std::uint16_t valueFormat, OpenType::BlockWriter &writer);

// The bytes writeValueRecord writes: two for each bit of valueFormat.
std::size_t valueRecordSize(std::uint16_t valueFormat);

// Lexicographic over XPlacement, YPlacement, XAdvance, YAdvance as signed
// numbers; the format takes no part.
bool operator<(const ValueRecord &a, const ValueRecord &b);
bool operator>(const ValueRecord &a, const ValueRecord &b);

// Reads the fields whose bits are set in valueFormat, in format order, and
// skips the device table offsets (bits 0x10 to 0x80). The record's format is
// valueFormat's four value bits, with the bits of the device offsets that
// are not NULL: a device table the record refers to.
ValueRecord readValueRecord(OpenType::BlockReader &reader, std::uint16_t valueFormat);

// Throws "<what> at offset <position>: ValueFormat 0x<format> sets reserved
// bits" when valueFormat has bits above the device offsets (0xFF00): the
// size of its records is not known then.
void checkValueFormat(const char *what, const OpenType::BlockReader &at, std::uint16_t valueFormat);
