/*
 * Fills per-glyph class tables from glyph groups: applyGlyphClass gives each group's glyphs the
 * class its definition named, and markAttachClasses numbers the group table's mark groups by their
 * place in its list.
 */
#include "glyphsets/GlyphClasses.h"

#include <ostream>

#include "font/Font.h"
#include "font/Glyph.h"

void applyGlyphClass(std::vector<std::uint16_t> &glyphClasses, const GlyphGroup &group, OpenType::Font &font,
                     const PreprocessorPosition &at, Diagnostics &diagnostics) {
  if (group.glyphClass == NoGlyphClass) return;
  // Made by the first group that has a class, so a source without classed groups leaves the table
  // empty.
  if (glyphClasses.empty()) glyphClasses.assign(font.glyphCount(), NoGlyphClass);
  for (std::uint16_t id : group.glyphs->glyphs) {
    // Glyphs added after the table was made have no entry yet.
    if (id >= glyphClasses.size()) glyphClasses.resize(std::size_t(id) + 1, NoGlyphClass);
    // Groups that overlap may give their glyphs the same class.
    if (glyphClasses[id] != NoGlyphClass) {
      if (glyphClasses[id] != group.glyphClass)
        diagnostics.report(at) << "Glyph \"" << font.glyphName(id) << "\" has a glyph class already." << std::endl;
      continue;
    }
    glyphClasses[id] = std::uint16_t(group.glyphClass);
  }
}

std::vector<std::uint16_t> markAttachClasses(const GroupTable &groups, std::uint16_t glyphCount) {
  // The group at index k gives class k + 1, leaving 0 for glyphs in none: the third mark group
  // gives 3. A later group overwrites an earlier one, and ids past glyphCount are skipped.
  std::vector<std::uint16_t> classes(glyphCount, 0);
  const auto &markGroups = groups.markGroups();
  for (std::size_t k = 0; k < markGroups.size(); ++k)
    for (std::uint16_t id : markGroups[k]->glyphs->glyphs)
      if (id < classes.size()) classes[id] = std::uint16_t(k + 1);
  return classes;
}
