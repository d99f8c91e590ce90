#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "glyphsets/GlyphGroup.h"

// The groups of a compilation by name, the mark groups that lookups have
// selected with "ignore mark except", numbered from 1 in the order named,
// and those selected with "ignore mark outside", numbered from 0.
class GroupTable {
 public:
  static constexpr std::size_t maximumMarkGroups = 255;
  static constexpr std::size_t maximumMarkSets = 0xFFFF;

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

  // The mark filtering set of the named mark group, giving it the next
  // number from 0 on first use; empty after an error reported at `at`.
  std::optional<std::uint16_t> markSetIndex(const util::String &name, const PreprocessorPosition &at,
                                            Diagnostics &diagnostics);
  const std::vector<util::CountedPointer<GlyphGroup>> &markSets() const { return markSets_; }

 private:
  std::unordered_map<util::String, util::CountedPointer<GlyphGroup>> groups_;
  std::vector<util::CountedPointer<GlyphGroup>> markGroups_;
  std::vector<util::CountedPointer<GlyphGroup>> markSets_;

  // The named group when it is a group of class mark; reported otherwise.
  util::CountedPointer<GlyphGroup> findMarkGroup(const util::String &name, const PreprocessorPosition &at,
                                                 Diagnostics &diagnostics) const;
};
