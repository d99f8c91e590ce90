#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "glyphsets/GlyphGroup.h"

// The groups of a compilation by name, and the mark groups that lookups have
// selected with "ignore mark except", numbered from 1 in the order named.
class GroupTable {
 public:
  static constexpr std::size_t maximumMarkGroups = 255;

  virtual ~GroupTable() = default;

  // The group of that exact name, or an empty reference.
  util::CountedPointer<GlyphGroup> find(const util::String &name) const;
  // Enters the group unless its name is taken; the first group of a name stays.
  bool insert(const util::CountedPointer<GlyphGroup> &group);

  // The mark attachment class of the named mark group, giving it the next
  // number on first use; 0 after an error reported at `at` (the token after
  // the name).
  std::uint16_t markGroupIndex(const util::String &name, const PreprocessorPosition &at, Diagnostics &diagnostics);
  const std::vector<util::CountedPointer<GlyphGroup>> &markGroups() const { return markGroups_; }

 private:
  std::unordered_map<util::String, util::CountedPointer<GlyphGroup>> groups_;
  std::vector<util::CountedPointer<GlyphGroup>> markGroups_;
};
