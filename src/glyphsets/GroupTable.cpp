#include "glyphsets/GroupTable.h"

#include <ostream>

util::CountedPointer<GlyphGroup> GroupTable::find(const util::String &name) const {
  auto found = groups_.find(name);
  return found == groups_.end() ? util::CountedPointer<GlyphGroup>() : found->second;
}

bool GroupTable::insert(const util::CountedPointer<GlyphGroup> &group) {
  return groups_.emplace(group->name, group).second;
}

std::uint16_t GroupTable::markGroupIndex(const util::String &name, const PreprocessorPosition &at,
                                         Diagnostics &diagnostics) {
  for (std::size_t i = 0; i < markGroups_.size(); ++i)
    if (markGroups_[i]->name == name) return std::uint16_t(i + 1);

  if (markGroups_.size() >= maximumMarkGroups) {
    diagnostics.report(at) << "No more than 255 mark groups may be used." << std::endl;
    return 0;
  }
  auto group = find(name);
  if (!group) {
    diagnostics.report(at) << "Glyph group \"@" << name << "\" was not found." << std::endl;
    return 0;
  }
  if (group->glyphClass != MarkGlyph) {
    diagnostics.report(at) << "Glyph group \"@" << name << "\" is not a mark group." << std::endl;
    return 0;
  }
  markGroups_.push_back(group);
  return std::uint16_t(markGroups_.size());
}
