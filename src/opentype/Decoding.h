#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sfnt/Block.h"
#include "util/String.h"

// The readers of layout structures take a BlockReader over the whole table,
// standing at the start of the structure they read. Positions are then
// offsets from the start of the table, which is what a message about a
// broken table names. Every read is bounds-checked; a structure that cannot
// be read throws OpenType::Exception.

// The structure at offset from the start of another; a NULL offset is an
// error naming what it should lead to, and so is an offset that leads past
// the end of the table. Following an offset counts towards the decoding
// budget.
OpenType::BlockReader followOffset(const OpenType::BlockReader &from, std::uint32_t offset, const char *what);

// Throws "<what> at offset <position>: unknown format <format>".
[[noreturn]] void throwUnknownFormat(const char *what, const OpenType::BlockReader &at, std::uint16_t format);

// Throws "<what> at offset <position>: <problem>".
[[noreturn]] void throwMalformed(const char *what, const OpenType::BlockReader &at, const util::String &problem);

// A record array indexed by the Coverage Index of a Coverage must hold a
// record for every glyph of the Coverage; otherwise this throws "<what> at
// offset <position>: <count> <records> for <covered> glyphs of its
// Coverage". Records past the Coverage's glyphs are reached by no glyph, and
// the readers leave them unread.
void checkCoveredRecords(const char *what, const OpenType::BlockReader &at, std::uint32_t count, std::size_t covered,
                         const char *records);

// Offsets let many structures share one, so a table decodes to far more
// than its bytes when its offsets keep leading to the same large structure.
// While a budget is in scope, the readers charge it with the bytes they
// decode into, the arrays they read and the offsets they follow, and throw
// once it is spent; without one they are not limited. A budget in scope of
// another replaces it until it ends.
class DecodingBudget {
 public:
  // A budget for a table of the given size: 64 MiB, and 256 bytes for each
  // byte of the table.
  explicit DecodingBudget(std::uint32_t tableSize);
  ~DecodingBudget();
  DecodingBudget(const DecodingBudget &) = delete;
  DecodingBudget &operator=(const DecodingBudget &) = delete;

 private:
  std::uint64_t outerRemaining_;
  std::uint64_t outerLimit_;
};

// Charges the budget in scope.
void chargeDecoding(std::uint64_t cost);

// Checks that count records of recordSize bytes follow the reader's
// position, as one bounds-checked read, and charges their bytes; the reader
// does not move.
void checkArray(const OpenType::BlockReader &reader, std::uint32_t count, std::uint32_t recordSize);

// Room for count more items at the end of a vector being decoded, charged
// to the budget; the capacity grows at least twofold, so that vectors
// filled a few items at a time are not copied over and over.
template <class T>
void reserveDecoded(std::vector<T> &items, std::size_t count) {
  if (count == 0) return;
  chargeDecoding(std::uint64_t(count) * sizeof(T));
  std::size_t needed = items.size() + count;
  if (needed > items.capacity()) items.reserve(std::max(needed, 2 * items.capacity()));
}
