#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string_view>

#include "sfnt/Tag.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {

// An owned, growable byte buffer: a table read from a file, or a table being
// built. Shared through counted references and never copied implicitly.
class Block {
  friend class BlockReader;
  friend class BlockWriter;

 public:
  Block() noexcept = default;
  // size bytes, all zero.
  explicit Block(std::uint32_t size);
  Block(const void *bytes, std::uint32_t size);
  // The next size bytes of the stream, in one read; fails with "Could not
  // read file" and leaves the block empty when fewer arrive.
  Block(std::istream &stream, std::uint32_t size);
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;
  virtual ~Block();

  std::uint32_t size() const noexcept { return size_; }
  std::uint32_t capacity() const noexcept { return capacity_; }
  std::uint8_t *bytes() noexcept { return data_.get(); }
  const std::uint8_t *bytes() const noexcept { return data_.get(); }

  // Capacity grows from 8 by doubling; bytes and size are kept.
  void reserve(std::uint32_t capacity);
  // New bytes are zero; shrinking keeps the capacity.
  void resize(std::uint32_t size);
  // Zeroes the bytes from the size up to the next multiple of alignment (a
  // power of two) and returns that multiple; the size is unchanged.
  std::uint32_t padTo(std::uint32_t alignment);
  // The sfnt table checksum: the sum of the big-endian words of the bytes
  // padded with zeros to a multiple of 4.
  std::uint32_t checksum();
  // Writes the bytes padded with zeros to a multiple of alignment; fails
  // with "Could not write file" when the stream does not take them all.
  void writeTo(std::ostream &stream, std::uint32_t alignment);

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::uint32_t capacity_ = 0;
  std::uint32_t size_ = 0;
};

// A bounds-checked big-endian reader over a block. A small value: copies
// share the block and move independently.
class BlockReader {
 public:
  explicit BlockReader(util::CountedPointer<Block> block, std::uint32_t position = 0) noexcept
      : block_(std::move(block)), position_(position) {}

  void setBlock(util::CountedPointer<Block> block) noexcept {
    block_ = std::move(block);
    position_ = 0;
  }
  std::uint32_t position() const noexcept { return position_; }
  const util::CountedPointer<Block> &block() const noexcept { return block_; }

  // Not checked; the next read is.
  BlockReader operator+(std::uint32_t count) const noexcept {
    return BlockReader(block_, position_ + count);
  }
  std::int32_t operator-(const BlockReader &other) const noexcept {
    return std::int32_t(position_ - other.position_);
  }
  bool atEnd() const noexcept { return position_ == block_->size(); }

  std::uint8_t readUInt8() { return *take(1); }
  std::uint16_t readUInt16() {
    const std::uint8_t *p = take(2);
    return std::uint16_t(p[0] << 8 | p[1]);
  }
  std::int16_t readInt16() { return std::int16_t(readUInt16()); }
  std::uint32_t readUInt32() {
    const std::uint8_t *p = take(4);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }
  std::uint64_t readUInt64() {
    const std::uint8_t *p = take(8);
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | p[i];
    return value;
  }
  Tag readTag() {
    const std::uint8_t *p = take(4);
    return Tag(char(p[0]), char(p[1]), char(p[2]), char(p[3]));
  }
  void skip(std::uint32_t count) { take(count); }
  // The next count bytes, bounds-checked like every read.
  const std::uint8_t *readBytes(std::uint32_t count) { return take(count); }
  // The bytes from the position to the end of the block, without moving.
  std::span<const std::uint8_t> remainingBytes() const noexcept {
    if (position_ >= block_->size_) return {};
    return {block_->data_.get() + position_, block_->size_ - position_};
  }
  util::String readString(std::uint32_t count);
  util::CountedPointer<Block> readBlock(std::uint32_t count);

 protected:
  // The bytes at the position, which then advances; the position stays when
  // the block is too short.
  const std::uint8_t *take(std::uint32_t count) {
    if (std::uint64_t(position_) + count > block_->size_) [[unlikely]]
      throwBoundsError(count);
    const std::uint8_t *bytes = block_->data_.get() + position_;
    position_ += count;
    return bytes;
  }
  [[noreturn]] void throwBoundsError(std::uint32_t count) const;

  util::CountedPointer<Block> block_;
  std::uint32_t position_;
};

// A big-endian writer that grows its block to hold what it writes. It may
// stand anywhere, also past the end, and overwrites what is there.
class BlockWriter : public BlockReader {
 public:
  explicit BlockWriter(util::CountedPointer<Block> block, std::uint32_t position = 0) noexcept
      : BlockReader(std::move(block), position) {}

  BlockWriter operator+(std::uint32_t count) const noexcept {
    return BlockWriter(block_, position_ + count);
  }
  std::int32_t operator-(const BlockWriter &other) const noexcept {
    return std::int32_t(position_ - other.position_);
  }
  // Moves on without writing or growing the block.
  BlockWriter &advance(std::uint32_t count) noexcept {
    position_ += count;
    return *this;
  }
  BlockWriter &operator+=(std::uint32_t count) noexcept { return advance(count); }

  void writeUInt8(std::uint8_t value) { *place(1) = value; }
  void writeUInt16(std::uint16_t value) {
    std::uint8_t *p = place(2);
    p[0] = std::uint8_t(value >> 8);
    p[1] = std::uint8_t(value);
  }
  void writeInt16(std::int16_t value) { writeUInt16(std::uint16_t(value)); }
  void writeUInt32(std::uint32_t value) {
    std::uint8_t *p = place(4);
    p[0] = std::uint8_t(value >> 24);
    p[1] = std::uint8_t(value >> 16);
    p[2] = std::uint8_t(value >> 8);
    p[3] = std::uint8_t(value);
  }
  void writeUInt64(std::uint64_t value) {
    std::uint8_t *p = place(8);
    for (int i = 7; i >= 0; --i, value >>= 8) p[i] = std::uint8_t(value);
  }
  void writeTag(Tag tag) {
    std::uint8_t *p = place(4);
    for (unsigned i = 0; i < 4; ++i) p[i] = tag.byte(i);
  }
  // Room for count bytes at the position, which then advances; the caller
  // fills them in.
  std::uint8_t *writeBytes(std::uint32_t count) { return place(count); }
  void writeString(std::string_view text);
  void writeBlock(const Block &block);
  // Zero bytes up to the next multiple of alignment (a power of two).
  void align(std::uint32_t alignment);

 private:
  // Room for count bytes at the position, which then advances.
  std::uint8_t *place(std::uint32_t count) {
    Block &block = *block_;
    std::uint64_t end = std::uint64_t(position_) + count;
    if (end > block.size_) {
      if (end > block.capacity_) [[unlikely]]
        grow(end);
      block.size_ = std::uint32_t(end);
    }
    std::uint8_t *bytes = block.data_.get() + position_;
    position_ = std::uint32_t(end);
    return bytes;
  }
  void grow(std::uint64_t size);
};

}  // namespace OpenType
