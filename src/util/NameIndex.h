#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace util {

// Maps names to 16-bit numbers, keeping the first number given for a name.
// It holds views, not copies: every name must outlive the index unchanged.
// The names go into one list in the order entered, and a flat hash table of
// positions in that list finds them (open addressing), so that filling the
// index with the names of a font costs no allocation per name.
class NameIndex {
 public:
  void reserve(std::size_t count);
  std::size_t size() const noexcept { return entries_.size(); }

  // Enters the name with the value unless it is there; returns the value
  // stored for the name and whether it was entered now.
  std::pair<std::uint16_t, bool> insert(std::string_view name, std::uint16_t value);
  std::optional<std::uint16_t> find(std::string_view name) const noexcept;

 private:
  struct Entry {
    const char *data;
    std::uint32_t length;
    std::uint16_t value;
  };
  // A table slot holds the name's hash, so that most names that differ are
  // told apart without reading them, and one more than the entry's
  // position; position 0 is a free slot.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = 0;
  };

  static std::uint32_t hash(std::string_view name) noexcept;
  // The slot holding the name, or the free slot where it would go.
  std::size_t slotOf(std::string_view name, std::uint32_t hash) const noexcept;
  void grow(std::size_t capacity);
  void reserveTable(std::size_t count);

  std::vector<Entry> entries_;
  std::vector<Slot> table_;
};

}  // namespace util
