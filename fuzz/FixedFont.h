#pragma once

// The small font the source fuzzer compiles against: triangles named as the
// glyphs of the examples and of the test sources, a few glyphs without
// outline, and composites of a base and a mark, so that the rules of the
// seeds name glyphs that exist.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "support/FontBuilder.h"

inline std::string fixedFont() {
  static const char *const names[] = {
      ".notdef", "a", "b", "c", "d", "e", "f", "i", "l", "q", "x", "y", "A", "B", "C", "I", "J", "T", "V",
      "fi", "fl", "f_i", "dottedI", "I.alt", "J.alt", "l.alt", "y.alt", "acute", "grave", "acutecomb",
      "gravecomb", "uni0302", "uni0308", "uni030C", "uni0413", "uni0422", "uni0423", "uni0430", "uni0435",
      "uni043E", "uni0441", "uni0456", "glyph1", "glyph2", "glyph3", "glyph4", "glyph5", "g1", "g2", "g3",
      "g4", "g5", "g6", "g7", "g8", "g9", "g10"};
  std::vector<fixture::FixtureGlyph> glyphs = fixture::triangleGlyphs(int(std::size(names)));
  for (std::size_t i = 0; i < glyphs.size(); ++i) glyphs[i].name = names[i];
  // Without outline.
  glyphs.push_back({"space", 250, 0, ""});
  glyphs.push_back({"empty", 0, 0, ""});
  // Composites, each of two components placed by 16-bit offsets: a with
  // acutecomb, and that composite with gravecomb.
  auto composite = [](std::uint16_t base, std::uint16_t mark, std::int16_t y) {
    std::string record = fixture::bytes("FFFF 0000 0000 01F4 03E8");  // bounds recomputed on writing
    for (std::uint16_t value : {std::uint16_t(0x23), base, std::uint16_t(0), std::uint16_t(0),  // more follow
                                std::uint16_t(0x03), mark, std::uint16_t(100), std::uint16_t(y)})
      record += {char(value >> 8), char(value & 0xFF)};
    return record;
  };
  auto id = [&](const char *name) {
    return std::uint16_t(std::find(std::begin(names), std::end(names), std::string(name)) - std::begin(names));
  };
  auto aacute = std::uint16_t(glyphs.size());
  glyphs.push_back({"aacute", 500, 0, composite(id("a"), id("acutecomb"), 400)});
  glyphs.push_back({"aacutegrave", 500, 0, composite(aacute, id("gravecomb"), 700)});
  return fixture::sanitizableFont(glyphs).build();
}
