#pragma once

#include "sfnt/Block.h"
#include "sfnt/Tag.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {

class FontFile;

// One table of a font: a tag and the bytes that go into the file.
class Table {
 public:
  explicit Table(FontFile *owner) noexcept : owner_(owner) {}
  Table(const Table &) = delete;
  Table &operator=(const Table &) = delete;
  virtual ~Table();

  // The bytes as they go into the file, unpadded. Decoded tables build a new
  // block on every call.
  virtual util::CountedPointer<Block> data() = 0;
  virtual Tag tag() const = 0;

  FontFile *owner() const noexcept { return owner_; }

 protected:
  // Hands a warning, built in the current context, to the owning font.
  void warning(util::String message) const;

 private:
  FontFile *owner_;
};

// A table kept as the bytes it was read or created with.
class RawTable : public Table {
 public:
  RawTable(FontFile *owner, Tag tag, util::CountedPointer<Block> bytes) noexcept
      : Table(owner), tag_(tag), bytes_(std::move(bytes)) {}

  // The stored block itself, shared.
  util::CountedPointer<Block> data() override { return bytes_; }
  Tag tag() const override { return tag_; }

 private:
  Tag tag_;
  util::CountedPointer<Block> bytes_;
};

}  // namespace OpenType
