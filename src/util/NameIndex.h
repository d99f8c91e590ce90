#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace util {

// Maps names to 16-bit numbers, keeping the first number given for a name.
// It holds views, not copies: every name must outlive the index unchanged.
// One flat table with open addressing, so that filling it with the names of
// a font costs no allocation per name.
class NameIndex {
 public:
  void reserve(std::size_t count);
  std::size_t size() const noexcept { return count_; }

  // Enters the name with the value unless it is there; returns the value
  // stored for the name and whether it was entered now.
  std::pair<std::uint16_t, bool> insert(std::string_view name, std::uint16_t value);
  std::optional<std::uint16_t> find(std::string_view name) const noexcept;

 private:
  struct Slot {
    const char *data = nullptr;
    std::uint32_t length = 0;
    std::uint32_t hash = 0;
    std::uint16_t value = 0;
    bool used = false;
  };

  static std::uint32_t hash(std::string_view name) noexcept;
  // The slot holding the name, or the free slot where it would go.
  std::size_t slotOf(std::string_view name, std::uint32_t hash) const noexcept;
  void grow(std::size_t capacity);

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace util
