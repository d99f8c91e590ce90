#pragma once

#include <compare>
#include <cstdint>

#include "util/String.h"

namespace OpenType {

// A four-byte table or feature tag. The bytes are kept in file order, the
// first character in the lowest byte, so reading and writing copy them as
// they stand.
class Tag {
 public:
  constexpr Tag() noexcept = default;
  constexpr explicit Tag(std::uint32_t value) noexcept : value_(value) {}
  constexpr Tag(char a, char b, char c, char d) noexcept
      : value_(std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
               std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24) {}
  // From a four-character literal: Tag("head").
  constexpr Tag(const char (&text)[5]) noexcept  // NOLINT: literals convert implicitly
      : Tag(text[0], text[1], text[2], text[3]) {}

  constexpr std::uint32_t value() const noexcept { return value_; }
  // The byte at position 0 to 3 in file order.
  constexpr std::uint8_t byte(unsigned index) const noexcept {
    return std::uint8_t(value_ >> (8 * index));
  }

  // The characters for messages: trailing spaces dropped, the first one kept.
  util::String text() const;

  friend constexpr bool operator==(Tag a, Tag b) noexcept { return a.value_ == b.value_; }
  // Byte by byte in file order, as the table directory is sorted.
  friend constexpr std::strong_ordering operator<=>(Tag a, Tag b) noexcept {
    return a.fileOrderKey() <=> b.fileOrderKey();
  }

 private:
  constexpr std::uint32_t fileOrderKey() const noexcept {
    return std::uint32_t(byte(0)) << 24 | std::uint32_t(byte(1)) << 16 |
           std::uint32_t(byte(2)) << 8 | byte(3);
  }

  std::uint32_t value_ = 0;
};

}  // namespace OpenType
