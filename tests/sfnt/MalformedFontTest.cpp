/*
 * Feeds damaged font files to the reader and checks that each one ends in an OpenType exception
 * with a known message. Each test writes its file into a temporary directory and reads it back
 * through TestFontFile. One test truncates fonts, one writes random or corrupted bytes and
 * requires both refusals and full round trips, and one builds a table directory with 65535
 * entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "DecodedTables.h"
#include "support/FontBuilder.h"
#include "support/RealFonts.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

using fixture::ByteWriter;
using fixture::errorText;
using fixture::TestFontFile;

namespace {


}  // namespace

TEST(MalformedFont, FontCutAtEverySixteenthFailsToRead) {
  TempDirectory directory;
  std::string path = directory.file("cut.ttf").string();
  std::vector<std::string> fonts = {fixture::trueTypeFont(fixture::triangleGlyphs(20)).build()};
  // The installed real font is optional; without it, only the built font is cut.
  if (std::filesystem::exists(realfonts::dejaVuSans)) fonts.push_back(readFileBytes(realfonts::dejaVuSans));
  for (const std::string &font : fonts) {
    // Cuts run from the empty file up to fifteen sixteenths, so the full font is never written.
    for (std::size_t sixteenths = 0; sixteenths < 16; ++sixteenths) {
      writeFileBytes(path, font.substr(0, font.size() * sixteenths / 16));
      TestFontFile cut;
      EXPECT_EQ(errorText([&] { cut.readTables(path.c_str()); }),
                "Font \"" + path + "\", reading from file: Could not read file.")
          << sixteenths << "/16 of " << font.size() << " bytes";
    }
  }
}

TEST(MalformedFont, RandomAndCorruptedFontsEndInAnOpenTypeException) {
  TempDirectory directory;
  std::string path = directory.file("random.ttf").string();
  std::string valid = fixture::trueTypeFont(fixture::triangleGlyphs(8)).build();
  // A fixed seed gives the same 600 files on every run, so the counts checked at the end are
  // repeatable.
  std::mt19937 random(20240229);
  auto byte = [&] { return char(random() & 0xFF); };
  int refused = 0, read = 0;
  for (int round = 0; round < 600; ++round) {
    std::string file;
    // Rounds cycle through the three kinds of input, 200 rounds of each.
    switch (round % 3) {
      case 0:  // noise
        file.resize(random() % 400);
        for (char &c : file) c = byte();
        break;
      case 1:  // a plausible header over noise
        // The header takes 12 bytes: the 0x00010000 version, a table count below 40 and six zero
        // bytes. Everything after it is overwritten with noise.
        file = ByteWriter().u32(0x00010000).u16(std::uint16_t(random() % 40)).zeros(6).bytes();
        file.resize(file.size() + random() % 800);
        for (std::size_t i = 12; i < file.size(); ++i) file[i] = byte();
        break;
      default:  // a valid font with a few bytes changed anywhere
        file = valid;
        for (int changes = 1 + random() % 8; changes > 0; --changes)
          file[random() % file.size()] = byte();
    }
    writeFileBytes(path, file);
    TestFontFile font;
    // An exception of any other type leaves the loop and fails the test.
    try {
      font.readTables(path.c_str());
      fixture::decodeTables(font);
      font.writeFile(directory.file("out.ttf").string().c_str());
      ++read;
    } catch (const OpenType::Exception &) {
      ++refused;
    }
  }
  // More than 400 of the 600 files must be refused, and at least one must survive reading,
  // decoding and writing back.
  EXPECT_GT(refused, 400);
  EXPECT_GT(read, 0);
}

TEST(MalformedFont, DirectoryOf65535EntriesIsReadInOnePass) {
  TempDirectory directory;
  std::string path = directory.file("many.ttf").string();
  // A 12-byte header plus 65535 records of 16 bytes each; this is the first byte past the
  // directory.
  std::uint32_t end = 12 + 16 * 65535;
  // Tags in descending order, or all the same, or data inside the directory.
  auto build = [&](auto tagOf, std::uint32_t offset) {
    ByteWriter font;
    font.u32(0x00010000).u16(0xFFFF).u16(0x8000).u16(15).u16(0x7FF0);
    // Each record holds the tag, a zero checksum, the given offset and a zero length.
    for (std::uint32_t i = 0; i < 65535; ++i) font.raw(tagOf(i)).u32(0).u32(offset).u32(0);
    writeFileBytes(path, font.bytes());
  };
  auto descending = [](std::uint32_t i) {
    // Round 0 gives the tag 'T' FF FF 'x', and round 65534 gives 'T' 00 01 'x', which the lookup
    // below uses.
    std::uint32_t n = 0xFFFF - i;
    return std::string{'T', char(n >> 8), char(n), 'x'};
  };
  std::string context = "Font \"" + path + "\", reading from file: ";

  build(descending, end);
  TestFontFile font;
  font.readTables(path.c_str());
  EXPECT_EQ(font.tags().size(), 65535u);
  // Every entry after the first is out of order and warns once, yet all 65535 tables are kept.
  EXPECT_EQ(font.warnings.size(), 65534u);
  EXPECT_EQ(font.getTable(OpenType::Tag('T', 0, 1, 'x'), true)->data()->size(), 0u);

  build([](std::uint32_t) { return std::string("same"); }, end);
  TestFontFile same;
  EXPECT_EQ(errorText([&] { same.readTables(path.c_str()); }),
            context + "There is already a 'same' table.");
  // Reading stops at the first duplicate, by which time one table has been kept.
  EXPECT_EQ(same.tags().size(), 1u);

  // Offset 16 lies inside the directory, and the first record is the one reported.
  build(descending, 16);
  TestFontFile inside;
  EXPECT_EQ(errorText([&] { inside.readTables(path.c_str()); }),
            context + "OpenType table 'T" + '\xFF' + "\xFFx' overlaps the table directory.");
}
