#include "util/NameIndex.h"

namespace util {

std::uint32_t NameIndex::hash(std::string_view name) noexcept {
  // FNV-1a: glyph names are short, and this is cheap for them.
  std::uint32_t value = 2166136261u;
  for (char c : name) value = (value ^ std::uint8_t(c)) * 16777619u;
  return value;
}

std::size_t NameIndex::slotOf(std::string_view name) const noexcept {
  std::size_t mask = table_.size() - 1;
  for (std::size_t index = hash(name) & mask;; index = (index + 1) & mask) {
    std::uint32_t slot = table_[index];
    if (slot == freeSlot) return index;
    const Entry &entry = entries_[slot - 1];
    if (std::string_view(entry.data, entry.length) == name) return index;
  }
}

void NameIndex::grow(std::size_t capacity) {
  table_.assign(capacity, freeSlot);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry &entry = entries_[i];
    table_[slotOf(std::string_view(entry.data, entry.length))] = std::uint32_t(i + 1);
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
  std::size_t slot = slotOf(name);
  if (table_[slot] != freeSlot) return {entries_[table_[slot] - 1].value, false};
  entries_.push_back({name.data(), std::uint32_t(name.size()), value});
  table_[slot] = std::uint32_t(entries_.size());
  return {value, true};
}

std::optional<std::uint16_t> NameIndex::find(std::string_view name) const noexcept {
  if (table_.empty()) return std::nullopt;
  std::uint32_t slot = table_[slotOf(name)];
  if (slot == freeSlot) return std::nullopt;
  return entries_[slot - 1].value;
}

}  // namespace util
