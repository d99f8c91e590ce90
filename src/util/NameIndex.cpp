#include "util/NameIndex.h"

#include <algorithm>

namespace util {

std::uint32_t NameIndex::hash(std::string_view name) noexcept {
  // FNV-1a: glyph names are short, and this is cheap for them.
  std::uint32_t value = 2166136261u;
  for (char c : name) value = (value ^ std::uint8_t(c)) * 16777619u;
  return value;
}

std::size_t NameIndex::slotOf(std::string_view name, std::uint32_t hash) const noexcept {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
    const Slot &slot = slots_[index];
    if (!slot.used) return index;
    if (slot.hash == hash && std::string_view(slot.data, slot.length) == name) return index;
  }
}

void NameIndex::grow(std::size_t capacity) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity, Slot());
  for (const Slot &slot : old)
    if (slot.used) slots_[slotOf(std::string_view(slot.data, slot.length), slot.hash)] = slot;
}

void NameIndex::reserve(std::size_t count) {
  // At most half full, in a power of two.
  std::size_t capacity = 16;
  while (capacity < 2 * count) capacity *= 2;
  if (capacity > slots_.size()) grow(capacity);
}

std::pair<std::uint16_t, bool> NameIndex::insert(std::string_view name, std::uint16_t value) {
  if (2 * (count_ + 1) > slots_.size()) reserve(count_ + 1);
  std::uint32_t nameHash = hash(name);
  Slot &slot = slots_[slotOf(name, nameHash)];
  if (slot.used) return {slot.value, false};
  slot = {name.data(), std::uint32_t(name.size()), nameHash, value, true};
  ++count_;
  return {value, true};
}

std::optional<std::uint16_t> NameIndex::find(std::string_view name) const noexcept {
  if (slots_.empty()) return std::nullopt;
  const Slot &slot = slots_[slotOf(name, hash(name))];
  if (!slot.used) return std::nullopt;
  return slot.value;
}

}  // namespace util
