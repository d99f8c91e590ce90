#include "opentype/ClassDef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::hex;

namespace {

// Classes of glyphs 0, 1, 2, ... from text like "0 0 1 1 2"; the rest are 0.
std::vector<std::uint16_t> classes(const std::string &text, std::size_t glyphCount = 30) {
  std::vector<std::uint16_t> values;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t used = 0;
    values.push_back(std::uint16_t(std::stoi(text.substr(position), &used)));
    position += used;
  }
  values.resize(std::max(glyphCount, values.size()));
  return values;
}

}  // namespace

TEST(ClassDef, ChoosesFormatOneOnlyWhenStrictlySmaller) {
  struct Case {
    const char *classes;
    const char *expected;
  } cases[] = {
      {"0 0 0 0 0 0 0 3", "0001 0007 0001 0003"},
      {"0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 1 1 1 1 1", "0002 0001 000A 0013 0001"},
      {"0 0 0 0 0 0 0 0 0 0 1 0 1", "0001 000A 0003 0001 0000 0001"},
      {"0 0 0 0 1 2", "0001 0004 0002 0001 0002"},
      {"0 0 0 0 1 1", "0002 0001 0004 0005 0001"},  // a tie goes to Format 2
      {"1 0 0 2", "0001 0000 0004 0001 0000 0000 0002"},
      {"1 1 0 0 2", "0002 0002 0000 0001 0001 0004 0004 0002"},
      {"1 1 1 1 1 1 2 2 2 2 2 2", "0002 0002 0000 0005 0001 0006 000B 0002"},
      {"0 0 255", "0001 0002 0001 00FF"},
      {"", "0002 0000"},
  };
  for (const Case &test : cases) EXPECT_EQ(hex(writeClassDef(classes(test.classes))), test.expected) << test.classes;
  EXPECT_EQ(hex(writeClassDef({})), "0002 0000");
}

TEST(ClassDef, NeverWritesACountThatDoesNotFitSixteenBits) {
  // Alternating classes over all 65536 glyph ids: Format 1 would be smaller
  // but cannot count 65536 glyphs; Format 2 takes the 65535 runs left when
  // one glyph has no class, and cannot take 65536.
  std::vector<std::uint16_t> alternating(0x10000);
  for (std::size_t glyph = 0; glyph < alternating.size(); ++glyph) alternating[glyph] = std::uint16_t(1 + glyph % 2);
  EXPECT_EQ(fixture::errorText([&] { writeClassDef(alternating); }),
            "Too many class ranges in one ClassDef table: 65536; at most 65535 fit.");

  alternating[1] = 0;
  auto table = writeClassDef(alternating);
  EXPECT_EQ(hex(table).substr(0, 24), "0002 FFFF 0000 0000 0001");
  EXPECT_EQ(table->size(), 4u + 6u * 0xFFFF);
}
