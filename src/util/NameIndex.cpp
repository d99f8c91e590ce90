#include "util/NameIndex.h"

#include <utility>

namespace util {

std::uint32_t NameIndex::hash(std::string_view name) noexcept {
  // FNV-1a: glyph names are short, and this is cheap for them.
  std::uint32_t value = 2166136261u;
  for (char c : name) value = (value ^ std::uint8_t(c)) * 16777619u;
  return value;
}

std::size_t NameIndex::slotOf(std::string_view name, std::uint32_t hash) const noexcept {
  std::size_t mask = table_.size() - 1;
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
