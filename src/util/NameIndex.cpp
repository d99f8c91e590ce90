/*
 * Keeps names in an entry list and finds them through a power-of-two table of slots probed
 * linearly from the hash. insert grows the table before probing so it stays at most half full,
 * which leaves a free slot for every probe to stop at. grow places slots again from the hashes
 * they store, without reading names. A slot's position is one more than its entry's index, so a
 * default slot reads as free.
 */
#include "util/NameIndex.h"

#include <cstring>
#include <utility>

namespace util {

namespace {

// n bytes (1 to 8) from p as one number, every byte counted once.
std::uint64_t readTail(const char *p, std::size_t n) noexcept {
  // From 4 to 7 bytes the first and last four overlap: for 5 bytes, bytes 1 to 3 are read twice.
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return std::uint64_t(first) << 32 | last;
  }
  // For 1 to 3 bytes, the first, middle and last; with one byte all three are p[0].
  return std::uint64_t(std::uint8_t(p[0])) << 16 | std::uint64_t(std::uint8_t(p[n / 2])) << 8 |
         std::uint8_t(p[n - 1]);
}

std::uint64_t mix(std::uint64_t value, std::uint64_t word) noexcept {
  value = (value ^ word) * 0xBF58476D1CE4E5B9u;
  return value ^ (value >> 31);
}

}  // namespace

std::uint32_t NameIndex::hash(std::string_view name) noexcept {
  // Eight bytes at a time: glyph names are mostly shorter than that.
  const char *p = name.data();
  std::size_t n = name.size();
  std::uint64_t value = 0x9E3779B97F4A7C15u ^ n;
  // Only lengths over 8 take the loop: an 8-byte name is read whole by readTail as two 4-byte
  // halves.
  for (; n > 8; n -= 8, p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    value = mix(value, word);
  }
  if (n > 0) value = mix(value, readTail(p, n));
  value *= 0x94D049BB133111EBu;
  return std::uint32_t(value ^ (value >> 32));
}

std::size_t NameIndex::slotOf(std::string_view name, std::uint32_t hash) const noexcept {
  std::size_t mask = table_.size() - 1;
  // Ends only because insert keeps a free slot; the mask wraps the probe from the last slot to the
  // first.
  for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
    const Slot &slot = table_[index];
    if (slot.position == 0) return index;
    if (slot.hash != hash) continue;
    const Entry &entry = entries_[slot.position - 1];
    if (std::string_view(entry.data, entry.length) == name) return index;
  }
}

void NameIndex::grow(std::size_t capacity) {
  std::vector<Slot> old = std::exchange(table_, std::vector<Slot>(capacity));
  std::size_t mask = capacity - 1;
  // The names are all different: each goes into the first free slot.
  for (const Slot &slot : old) {
    if (slot.position == 0) continue;
    std::size_t index = slot.hash & mask;
    while (table_[index].position != 0) index = (index + 1) & mask;
    table_[index] = slot;
  }
}

void NameIndex::reserveTable(std::size_t count) {
  // At most half full, in a power of two.
  std::size_t capacity = 16;
  while (capacity < 2 * count) capacity *= 2;
  if (capacity > table_.size()) grow(capacity);
}

void NameIndex::reserve(std::size_t count) {
  entries_.reserve(count);
  reserveTable(count);
}

std::pair<std::uint16_t, bool> NameIndex::insert(std::string_view name, std::uint16_t value) {
  // With 8 entries in 16 slots, a ninth needs 18 > 16, so the table doubles to 32.
  if (2 * (entries_.size() + 1) > table_.size()) reserveTable(entries_.size() + 1);
  std::uint32_t code = hash(name);
  Slot &slot = table_[slotOf(name, code)];
  if (slot.position != 0) return {entries_[slot.position - 1].value, false};
  entries_.push_back({name.data(), std::uint32_t(name.size()), value});
  slot = {code, std::uint32_t(entries_.size())};
  return {value, true};
}

std::optional<std::uint16_t> NameIndex::find(std::string_view name) const noexcept {
  if (table_.empty()) return std::nullopt;
  std::uint32_t code = hash(name);
  const Slot &slot = table_[slotOf(name, code)];
  if (slot.position == 0) return std::nullopt;
  return entries_[slot.position - 1].value;
}

}  // namespace util
