/*
 * Keeps the named groups by name and two ordered lists of mark groups: markGroupIndex numbers mark
 * attachment classes from 1, each mark in one group only, and markSetIndex numbers mark filtering
 * sets from 0 with no such rule. A name already listed gets its index again; a new one is looked
 * up, checked and appended.
 */
#include "glyphsets/GroupTable.h"

#include <algorithm>
#include <ostream>

util::CountedPointer<GlyphGroup> GroupTable::find(const util::String &name) const {
  auto found = groups_.find(name);
  return found == groups_.end() ? util::CountedPointer<GlyphGroup>() : found->second;
}

bool GroupTable::insert(const util::CountedPointer<GlyphGroup> &group) {
  // emplace keeps the first group of a name; a second one only yields false.
  return groups_.emplace(group->name, group).second;
}

util::CountedPointer<GlyphGroup> GroupTable::findMarkGroup(const util::String &name, const PreprocessorPosition &at,
                                                           Diagnostics &diagnostics) const {
  auto group = find(name);
  if (!group) {
    diagnostics.report(at) << "Glyph group \"@" << name << "\" was not found." << std::endl;
    return {};
  }
  if (group->glyphClass != MarkGlyph) {
    diagnostics.report(at) << "Glyph group \"@" << name << "\" is not a mark group." << std::endl;
    return {};
  }
  return group;
}

std::uint16_t GroupTable::markGroupIndex(const util::String &name, const PreprocessorPosition &at,
                                         Diagnostics &diagnostics) {
  // Known names return their index without further checks; 0 means the group was refused.
  for (std::size_t i = 0; i < markGroups_.size(); ++i)
    if (markGroups_[i]->name == name) return std::uint16_t(i + 1);

  if (markGroups_.size() >= maximumMarkGroups) {
    diagnostics.report(at) << "No more than 255 mark groups may be used." << std::endl;
    return 0;
  }
  auto group = findMarkGroup(name, at, diagnostics);
  if (!group) return 0;
  // A mark has one mark attachment class.
  for (const auto &earlier : markGroups_)
    for (std::uint16_t glyph : group->glyphs->glyphs)
      if (std::binary_search(earlier->glyphs->glyphs.begin(), earlier->glyphs->glyphs.end(), glyph)) {
        // The binary search relies on each group's list being sorted, as parseGroup leaves it; the
        // first shared glyph refuses the whole group.
        diagnostics.report(at) << "Glyph group \"@" << name << "\" shares marks with \"@" << earlier->name
                               << "\": a mark is in one group of \"ignore mark except\"." << std::endl;
        return 0;
      }
  markGroups_.push_back(group);
  // The size after the push, so the first group gets 1.
  return std::uint16_t(markGroups_.size());
}

std::optional<std::uint16_t> GroupTable::markSetIndex(const util::String &name, const PreprocessorPosition &at,
                                                      Diagnostics &diagnostics) {
  // Sets count from 0, so failure is an empty optional rather than 0.
  for (std::size_t i = 0; i < markSets_.size(); ++i)
    if (markSets_[i]->name == name) return std::uint16_t(i);
  if (markSets_.size() >= maximumMarkSets) {
    diagnostics.report(at) << "No more than 65535 mark groups may be used with \"ignore mark outside\"." << std::endl;
    return std::nullopt;
  }
  auto group = findMarkGroup(name, at, diagnostics);
  if (!group) return std::nullopt;
  markSets_.push_back(group);
  return std::uint16_t(markSets_.size() - 1);
}
