#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "sfnt/Table.h"

namespace OpenType {

// The PostScript table, versions 2.0 (glyph names) and 3.0 (no names).
class PostTable : public Table {
 public:
  PostTable(FontFile *owner, const util::CountedPointer<Block> &data);

  util::CountedPointer<Block> data() override;
  Tag tag() const override { return "post"; }

  std::uint32_t version() const noexcept { return version_; }
  // The glyph's name, possibly empty. A version 2.0 table warns when it has
  // no name for the glyph.
  util::String glyphName(std::uint16_t glyphId) const { return util::String(nameView(glyphId)); }
  // The same, as a view that holds as long as the table: of the table's own
  // data, or of a name given to setNames.
  std::string_view nameView(std::uint16_t glyphId) const;
  void clearNames() noexcept {
    names_.clear();
    ownNames_.clear();
  }
  // For version 2.0, appends every glyph's name (glyph->name()) in id order.
  // A name given as a util::String is kept by the table; one given as a
  // view must hold until the table is written.
  template <class GlyphList>
  void setNames(const GlyphList &glyphs) {
    if (version_ != version2) return;
    names_.reserve(names_.size() + glyphs.size());
    for (const auto &glyph : glyphs) names_.push_back(keep(glyph->name()));
  }

  // 0 to 257 for one of the standard Macintosh glyph names, else 0xFFFF.
  static std::uint16_t standardNameIndex(const util::String &name);

 private:
  static constexpr std::uint32_t version2 = 0x00020000;

  std::string_view keep(std::string_view name) noexcept { return name; }
  std::string_view keep(const util::String &name) { return ownNames_.emplace_back(name).view(); }

  std::uint32_t version_;
  std::uint32_t italicAngle_;
  std::int16_t underlinePosition_;
  std::int16_t underlineThickness_;
  std::uint32_t isFixedPitch_;
  std::uint32_t minMemType42_;
  std::uint32_t maxMemType42_;
  std::uint32_t minMemType1_;
  std::uint32_t maxMemType1_;
  // The table as read, which the names read are views of.
  util::CountedPointer<Block> data_;
  std::vector<std::string_view> names_;
  std::vector<util::String> ownNames_;
};

}  // namespace OpenType
