#include "opentype/Decoding.h"

#include <limits>

#include "sfnt/Exception.h"

namespace {

constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

// The budget in scope, the process's own: what is left of it and what it
// was, for the message; unlimited without one.
std::uint64_t remaining = unlimited;
std::uint64_t limit = unlimited;

// What a followed offset costs: a structure to read, however small.
constexpr std::uint64_t offsetCost = 32;

util::String atOffset(const char *what, const OpenType::BlockReader &at) {
  return util::String(what) + " at offset " + util::String::number(at.position());
}

}  // namespace

OpenType::BlockReader followOffset(const OpenType::BlockReader &from, std::uint32_t offset, const char *what) {
  if (offset == 0)
    throw OpenType::Exception(util::String("NULL offset to the ") + what + " from the structure at offset " +
                              util::String::number(from.position()));
  // Past the end, and so also where the sum would not fit a position.
  if (std::uint64_t(from.position()) + offset > from.block()->size())
    throw OpenType::Exception("Offset " + util::String::number(offset) + " to the " + what +
                              " from the structure at offset " + util::String::number(from.position()) +
                              " leads past the end of the table");
  chargeDecoding(offsetCost);
  return from + offset;
}

void throwUnknownFormat(const char *what, const OpenType::BlockReader &at, std::uint16_t format) {
  throw OpenType::Exception(atOffset(what, at) + ": unknown format " + util::String::number(format));
}

void throwMalformed(const char *what, const OpenType::BlockReader &at, const util::String &problem) {
  throw OpenType::Exception(atOffset(what, at) + ": " + problem);
}

void checkCoveredRecords(const char *what, const OpenType::BlockReader &at, std::uint32_t count, std::size_t covered,
                         const char *records) {
  if (count >= covered) return;
  throwMalformed(what, at,
                 util::String::number(count) + " " + records + " for " + util::String::number(covered) +
                     " glyphs of its Coverage");
}

DecodingBudget::DecodingBudget(std::uint32_t tableSize) : outerRemaining_(remaining), outerLimit_(limit) {
  remaining = limit = (std::uint64_t(64) << 20) + 256 * std::uint64_t(tableSize);
}

DecodingBudget::~DecodingBudget() {
  remaining = outerRemaining_;
  limit = outerLimit_;
}

void chargeDecoding(std::uint64_t cost) {
  if (cost <= remaining) {
    if (remaining != unlimited) remaining -= cost;
    return;
  }
  throw OpenType::Exception("Decoding takes more than " + util::String::number(limit) +
                            " bytes: offsets lead to the same structures too often");
}

void checkArray(const OpenType::BlockReader &reader, std::uint32_t count, std::uint32_t recordSize) {
  std::uint64_t size = std::uint64_t(count) * recordSize;
  OpenType::BlockReader array = reader;
  // Past every table's end: a block holds less than 4 GiB.
  if (size > std::numeric_limits<std::uint32_t>::max()) size = std::numeric_limits<std::uint32_t>::max();
  array.skip(std::uint32_t(size));
  chargeDecoding(size);
}
