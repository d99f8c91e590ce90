/*
 * Tests FontFile's handling of the sfnt container. On read, it covers the directory checks and
 * warnings. It also covers the add, get, replace and remove rules, and the written header,
 * directory and padded data. It checks the checksum adjustment and how write failures are reported
 * while the target file stays as it was. The fixture writes bytes to in.ttf in a temporary
 * directory, reads them back and returns any error text; reading() and writing() give the context
 * prefix that every message carries.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "sfnt/AtomicFile.h"
#include "sfnt/Block.h"
#include "sfnt/FontFile.h"
#include "support/FontBuilder.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"
#include "util/OverflowException.h"

using fixture::bytes;
using fixture::errorText;
using fixture::FontBuilder;
using fixture::hex;
using fixture::TestFontFile;
using OpenType::Block;
using OpenType::RawTable;
using OpenType::Tag;
using util::CountedPointer;
using util::makeCounted;

namespace {

// Wraps the bytes in a RawTable of the given tag, tied to the font.
CountedPointer<RawTable> rawTable(OpenType::FontFile &font, Tag tag, std::string_view data) {
  return makeCounted<RawTable>(&font, tag, fixture::block(data));
}

// getTable with true throws for an absent tag, so a missing table fails the test with that
// message.
std::string tableBytes(OpenType::FontFile &font, Tag tag) {
  return hex(font.getTable(tag, true)->data());
}

class FontFileTest : public testing::Test {
 protected:
  // Writes the file and reads it into the font; the text of the failure, or "".
  std::string read(TestFontFile &font, const std::string &file) {
    writeFileBytes(input, file);
    std::string error = errorText([&] { font.readTables(input.c_str()); });
    // errorText gives "(no exception)" when the call succeeds; turning that into "" lets tests
    // compare success with an empty string.
    return error == "(no exception)" ? "" : error;
  }
  std::string reading() const { return "Font \"" + input + "\", reading from file: "; }
  // The font name is empty because these fonts are built in memory and never read from a file.
  std::string writing() const { return "Font \"\", writing tables to file \"" + output + "\": "; }

  TempDirectory directory;
  std::string input = directory.file("in.ttf").string();
  std::string output = directory.file("out.ttf").string();
};

}  // namespace

TEST(Tag, OrdersByteByByteInFileOrderAndPrintsWithoutTrailingSpaces) {
  // Tags compare byte by byte in file order, so uppercase letters, '/' and space all sort before
  // lowercase letters.
  EXPECT_LT(Tag("GDEF"), Tag("cmap"));
  EXPECT_LT(Tag("OS/2"), Tag("cmap"));
  EXPECT_LT(Tag("cvt "), Tag("cvta"));
  EXPECT_LT(Tag('a', 'b', 0, 'x'), Tag('a', 'b', 0, 'y'));
  // value() packs the first character into the low byte: 'h' 0x68 ends up last.
  EXPECT_EQ(Tag("head").value(), 0x64616568u);
  // text() drops trailing spaces but keeps one space of an all-space tag.
  EXPECT_EQ(Tag("cvt ").text(), util::String("cvt"));
  EXPECT_EQ(Tag("    ").text(), util::String(" "));
}

TEST_F(FontFileTest, ReadsEveryTableWarningOnceForEachTagOutOfOrder) {
  TestFontFile font;
  // The file lists head, cmap, OS/2. cmap follows head and OS/2 follows cmap against byte order,
  // so each warns once, yet all three are read and tags() lists them sorted.
  EXPECT_EQ(
      read(font, FontBuilder().add("head", "H").add("cmap", "CM").add("OS/2", "OS2.").build()), "");
  EXPECT_EQ(font.warnings, (std::vector<std::string>{
                               reading() + "Tag cmap not in alphabetical order.",
                               reading() + "Tag OS/2 not in alphabetical order.",
                           }));
  EXPECT_EQ(font.tags(), (std::vector<Tag>{"OS/2", "cmap", "head"}));
  EXPECT_EQ(tableBytes(font, "cmap"), hex("CM"));
  EXPECT_EQ(tableBytes(font, "OS/2"), hex("OS2."));
  EXPECT_EQ(font.fileName(), util::String(input));
}

TEST_F(FontFileTest, WarnsOfGapsOfFourBytesOrMoreOnly) {
  // The five bytes of cmap end at an odd offset; slack counts from there.
  struct Case {
    const char *slackBefore;
    std::uint32_t slack;
    const char *warning;
  } cases[] = {
      {"cvt ", 0, nullptr},
      {"cvt ", 1, nullptr},
      {"cvt ", 3, nullptr},
      {"cvt ", 4, "Gap between OpenType tables 'cmap' and 'cvt'."},
      {"cmap", 4, "Gap between the table directory and OpenType table 'cmap'."},
  };
  for (const Case &test : cases) {
    FontBuilder builder;
    builder.add("cmap", "ABCDE")
        .add("cvt ", "FGH")
        .slackBefore(test.slackBefore, test.slack)
        .unaligned();
    TestFontFile font;
    EXPECT_EQ(read(font, builder.build()), "");
    std::vector<std::string> expected;
    // Gaps of one to three bytes pass silently. Four or more warn, naming the tables on both
    // sides, or naming the directory when the slack comes before the first table.
    if (test.warning) expected.push_back(reading() + test.warning);
    EXPECT_EQ(font.warnings, expected) << test.slackBefore << " " << test.slack;
    EXPECT_EQ(tableBytes(font, "cvt "), hex("FGH"));
  }
}

TEST_F(FontFileTest, RefusesBrokenHeadersAndDirectories) {
  auto twoTables = [] { return FontBuilder().add("cmap", "ABCDEFGH").add("head", "12345678"); };
  struct Case {
    const char *name;
    std::string file;
    const char *message;
  } cases[] = {
      {"empty file", "", "Could not read file"},
      {"other sfnt version", twoTables().sfntVersion(0x74727565).build(),
       "Unknown sfnt version: 74727565"},
      // Fonts of other kinds say what they are and what to do.
      {"WOFF", twoTables().sfntVersion(0x774F4646).build(),
       "The file is a WOFF web font; Ligrex reads OpenType fonts: decompress it into a .ttf or .otf font first"},
      {"WOFF2", twoTables().sfntVersion(0x774F4632).build(),
       "The file is a WOFF2 web font; Ligrex reads OpenType fonts: decompress it into a .ttf or .otf font first"},
      {"collection", twoTables().sfntVersion(0x74746366).build(),
       "The file is a font collection ('ttcf'); Ligrex reads one font: extract the font from the collection into a "
       ".ttf or .otf file first"},
      {"directory cut short", twoTables().build().substr(0, 12 + 20), "Could not read file"},
      {"65535 entries without directory", bytes("0001 0000 FFFF 0000 0000 0000"),
       "Could not read file"},
      {"table past the end", twoTables().offset("head", 200).build(), "Could not read file"},
      {"absurd length", twoTables().length("cmap", 0xFFFFFFFF).build(), "Could not read file"},
      {"offset plus length wraps",
       twoTables().offset("head", 0xFFFFFFF0).length("head", 0x20).build(), "Could not read file"},
      {"overlap", twoTables().offset("head", 12 + 32 + 4).build(),
       "OpenType tables 'cmap' and 'head' overlap"},
      {"overlap with the directory", twoTables().offset("cmap", 40).build(),
       "OpenType table 'cmap' overlaps the table directory"},
  };
  // The directory of two entries ends at 12 + 32 = 44. "Directory cut short" keeps 20 bytes, 12
  // short of that end. Moving head to 48 overlaps cmap, and moving cmap to 40 reaches into the
  // directory. An offset of 0xFFFFFFF0 plus length 0x20 wraps to 0x10 in 32 bits and must still be
  // refused.
  for (const Case &test : cases) {
    TestFontFile font;
    EXPECT_EQ(read(font, test.file), reading() + test.message + ".") << test.name;
  }

  TestFontFile font;
  // With the file gone, the failure is "Could not open file", unlike the "Could not read file"
  // given for short or broken data.
  std::filesystem::remove(input);
  EXPECT_EQ(errorText([&] { font.readTables(input.c_str()); }), reading() + "Could not open file.");
}

TEST_F(FontFileTest, DuplicateTagFailsAfterItsOrderWarningAndKeepsTheTablesReadSoFar) {
  TestFontFile font;
  // The second cmap is not strictly after the first, so it warns of order before failing as a
  // duplicate. Reading stops there: cvt is never added and the first cmap's bytes stay.
  EXPECT_EQ(
      read(font, FontBuilder().add("cmap", "AAAA").add("cmap", "BBBB").add("cvt ", "C").build()),
      reading() + "There is already a 'cmap' table.");
  EXPECT_EQ(font.warnings,
            std::vector<std::string>{reading() + "Tag cmap not in alphabetical order."});
  EXPECT_EQ(font.tags(), std::vector<Tag>{"cmap"});
  EXPECT_EQ(tableBytes(font, "cmap"), hex("AAAA"));
}

TEST(FontFile, TableAccessFailsOnlyWhenRequired) {
  TestFontFile font;
  auto head = rawTable(font, "head", "1"), otherHead = rawTable(font, "head", "2");
  auto gsub = rawTable(font, "GSUB", "3");
  EXPECT_TRUE(font.addTable(head, true));
  // When not required, a duplicate add returns false; when required, it throws (390).
  EXPECT_FALSE(font.addTable(otherHead, false));
  EXPECT_TRUE(font.getTable("head", true) == head);
  EXPECT_EQ(errorText([&] { font.addTable(otherHead, true); }),
            "Font \"\": There is already a 'head' table.");
  // When not required, a missing table gives null or false instead of an error.
  EXPECT_FALSE(font.getTable("GSUB", false));
  EXPECT_FALSE(font.removeTable("GSUB", false));
  for (auto call : {+[](TestFontFile &f) { f.getTable("GSUB", true); },
                    +[](TestFontFile &f) { f.removeTable("GSUB", true); },
                    +[](TestFontFile &f) { f.replaceTable(rawTable(f, "GSUB", ""), true); }})
    EXPECT_EQ(errorText([&] { call(font); }), "Font \"\": No 'GSUB' table was found.");
  // On an absent tag and not required, replaceTable returns false but still adds the table.
  EXPECT_FALSE(font.replaceTable(gsub, false));
  EXPECT_TRUE(font.getTable("GSUB", true) == gsub);
  // On a present tag it returns true and swaps in the new table.
  EXPECT_TRUE(font.replaceTable(otherHead, true));
  EXPECT_TRUE(font.getTable("head", true) == otherHead);
  EXPECT_TRUE(font.removeTable("head", true));
  EXPECT_EQ(font.tags(), std::vector<Tag>{"GSUB"});
}

TEST_F(FontFileTest, WritesTheDirectoryInTagOrderAndTheDataInPriorityOrder) {
  TestFontFile font;
  for (auto [tag, data] : {std::pair<Tag, const char *>{"zzzz", "0102 0304 05"},
                           {"cmap", "0000 0001"},
                           {"GSUB", "0000 0002"},
                           {"hhea", "0000 0003"}})
    font.addTable(rawTable(font, tag, bytes(data)), true);
  font.writeFile(output.c_str());
  // The directory ends at 12 + 4×16 = 0x4C. Entries are sorted by tag, but the data goes hhea,
  // cmap, GSUB, zzzz at 0x4C, 0x50, 0x54 and 0x58. zzzz records length 5 while its data is
  // zero-padded to 8 bytes. Its checksum sums the padded words: 0x01020304 + 0x05000000 =
  // 0x06020304.
  EXPECT_EQ(hex(readFileBytes(output)),
            "0001 0000 0004 0040 0002 0000 "
            "4753 5542 0000 0002 0000 0054 0000 0004 "  // GSUB
            "636D 6170 0000 0001 0000 0050 0000 0004 "  // cmap
            "6868 6561 0000 0003 0000 004C 0000 0004 "  // hhea
            "7A7A 7A7A 0602 0304 0000 0058 0000 0005 "  // zzzz
            "0000 0003 0000 0001 0000 0002 0102 0304 0500 0000");
}

TEST_F(FontFileTest, HeaderSearchFieldsFollowTheTableCount) {
  // searchRange is 16 times the largest power of two not above the count, entrySelector is that
  // power's log2, and rangeShift is 16×count minus searchRange. For 10 tables the power is 8,
  // giving 0x80, 3 and 160 − 128 = 0x20.
  struct Case {
    int tables;
    const char *header;
  } cases[] = {{1, "0001 0000 0001 0010 0000 0000"},
               {4, "0001 0000 0004 0040 0002 0000"},
               {10, "0001 0000 000A 0080 0003 0020"}};
  for (auto [count, header] : cases) {
    TestFontFile font;
    for (int i = 0; i < count; ++i)
      font.addTable(rawTable(font, Tag('t', 'a', 'g', char('a' + i)), ""), true);
    font.writeFile(output.c_str());
    EXPECT_EQ(hex(readFileBytes(output).substr(0, 12)), header);
  }
}

TEST_F(FontFileTest, WritesTheSfntVersionItRead) {
  for (std::uint32_t version : {0x00010000u, 0x4F54544Fu}) {
    TestFontFile font;
    ASSERT_EQ(read(font, FontBuilder().add("cmap", "ABCD").sfntVersion(version).build()), "");
    // sfntVersion() keeps the value read, and writeFile puts it back as the first four bytes.
    EXPECT_EQ(font.sfntVersion(), version);
    font.writeFile(output.c_str());
    EXPECT_EQ(readFileBytes(output).substr(0, 4), readFileBytes(input).substr(0, 4));
  }
}

TEST_F(FontFileTest, RewritingAFontRefreshesTheChecksumAdjustmentAndKeepsTheTables) {
  fixture::HeadFields staleHead;
  staleHead.checkSumAdjustment = 0x12345678;
  // head carries a wrong adjustment, and an unknown zzzz table travels along with the others.
  std::string original = fixture::trueTypeFont(fixture::triangleGlyphs(3))
                             .set("head", fixture::headTable(staleHead))
                             .add("zzzz", "odd")
                             .build();
  TestFontFile font;
  ASSERT_EQ(read(font, original), "");
  font.writeFile(output.c_str());
  std::string written = readFileBytes(output);
  // The whole written file sums to 0xB1B0AFBA, so the written head holds a freshly computed
  // adjustment.
  EXPECT_EQ(fixture::block(written)->checksum(), 0xB1B0AFBAu);
  // The raw head keeps what was read; only the written copy is adjusted.
  EXPECT_EQ(tableBytes(font, "head"), hex(fixture::headTable(staleHead)));

  TestFontFile again;
  writeFileBytes(input, written);
  again.readTables(input.c_str());
  EXPECT_TRUE(again.warnings.empty());
  ASSERT_EQ(again.tags(), font.tags());
  for (Tag tag : font.tags()) {
    if (tag == Tag("head")) continue;
    EXPECT_EQ(tableBytes(again, tag), tableBytes(font, tag)) << tag.text();
  }
  std::string head = hex(again.getTable("head", true)->data());
  // Each two-byte group takes five hex characters, so characters 20 to 29 are head bytes 8 to 11,
  // the checkSumAdjustment; the rest of head must match what was read.
  EXPECT_EQ(head.substr(0, 20) + head.substr(30),
            hex(fixture::headTable(staleHead)).substr(0, 20) +
                hex(fixture::headTable(staleHead)).substr(30));

  font.writeFile(output.c_str());
  // A second write from the same font gives identical bytes.
  EXPECT_EQ(readFileBytes(output), written);
}

namespace {

class BrokenTable : public OpenType::Table {
 public:
  using Table::Table;
  // Throws from data() so that writing fails part way through.
  CountedPointer<Block> data() override { throw OpenType::Exception("Broken table"); }
  Tag tag() const override { return "zzzz"; }
};

// A table whose data has a value too large for its field.
class OverflowingTable : public OpenType::Table {
 public:
  using Table::Table;
  // writeFile turns this overflow into the "does not fit its field" message that names the tag.
  CountedPointer<Block> data() override { throw util::overflow_exception(); }
  Tag tag() const override { return "GPOS"; }
};

}  // namespace

TEST_F(FontFileTest, ValuesTooLargeForTheirFieldsNameTheirTable) {
  TestFontFile font;
  font.addTable(rawTable(font, "cmap", "ABCD"), true);
  font.addTable(makeCounted<OverflowingTable>(&font), true);
  EXPECT_EQ(errorText([&] { font.writeFile(output.c_str()); }),
            writing() + "A value does not fit its field in the 'GPOS' table.");

  // numTables is 16-bit.
  TestFontFile crowded;
  // The first two tag bytes count from 0 to 65535, keeping every tag distinct; 65536 tables exceed
  // the 16-bit count by one.
  for (int i = 0; i < 65536; ++i)
    crowded.addTable(rawTable(crowded, Tag(char(i >> 8), char(i), 'x', 'x'), ""), true);
  EXPECT_EQ(errorText([&] { crowded.writeFile(output.c_str()); }),
            writing() + "Too many tables: 65536; at most 65535 fit.");
  // Neither failure leaves an output or temporary file behind.
  EXPECT_TRUE(directory.entries().empty());
}

TEST_F(FontFileTest, FailedWriteLeavesTheTargetUntouchedAndNoTemporaryFile) {
  writeFileBytes(output, "old");
  {
    TestFontFile font;
    font.addTable(rawTable(font, "cmap", "ABCD"), true);
    font.addTable(makeCounted<BrokenTable>(&font), true);
    EXPECT_EQ(errorText([&] { font.writeFile(output.c_str()); }), writing() + "Broken table.");
  }
  {
    // The file system refuses bytes past a size limit half way through.
    TestFontFile font;
    font.addTable(rawTable(font, "cmap", std::string(200, 'x')), true);
    // Passing RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring it makes
    // the write fail with an error instead. The 100-byte limit falls inside the 200-byte table.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error = errorText([&] { font.writeFile(output.c_str()); });
    // Limit and handler are restored before any check, so later tests run without them.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(error, writing() + "Could not write file.");
  }
  // After both failures, "old" is intact and out.ttf is the only entry.
  EXPECT_EQ(readFileBytes(output), "old");
  EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.ttf"});
}

TEST_F(FontFileTest, WritingFailsToOpenAMissingDirectoryOrADirectory) {
  TestFontFile font;
  // directory.file("") names the directory itself, which cannot be opened as a file.
  for (const std::string &target : {directory.file("missing/out.ttf").string(), directory.file("").string()}) {
    EXPECT_EQ(errorText([&] { font.writeFile(target.c_str()); }),
              "Font \"\", writing tables to file \"" + target + "\": Could not open file.");
  }
  EXPECT_TRUE(directory.entries().empty());
}

TEST_F(FontFileTest, WritingThroughASymbolicLinkReplacesTheLinkedFile) {
  writeFileBytes(directory.file("real.ttf").string(), "old");
  // The link target is relative, so it resolves inside the temporary directory.
  std::filesystem::create_symlink("real.ttf", output);
  TestFontFile font;
  font.addTable(rawTable(font, "cmap", "ABCD"), true);
  font.writeFile(output.c_str());
  EXPECT_TRUE(std::filesystem::is_symlink(output));
  // 12-byte header, one 16-byte entry and 4 bytes of cmap; the link itself stays a link.
  EXPECT_EQ(readFileBytes(directory.file("real.ttf").string()).size(), 12u + 16 + 4);
  EXPECT_EQ(directory.entries(), (std::vector<std::string>{"out.ttf", "real.ttf"}));
}

TEST_F(FontFileTest, SpaceSetAsideForAFileDoesNotChangeItsSize) {
  writeFileBytes(output, "old contents");
  OpenType::AtomicFile file(output.c_str());
  // A megabyte is reserved but only three bytes written; commit leaves the file at exactly those
  // bytes.
  file.reserve(1 << 20);
  file.stream() << "new";
  file.commit();
  EXPECT_EQ(readFileBytes(output), "new");
}
