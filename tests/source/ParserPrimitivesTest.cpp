/*
 * Checks the parsing helpers that read from a Preprocessor. Each expect function takes one token,
 * returns it or a fallback, and reports an error through the fixture when the token is not the
 * kind asked for. parseValueRecord reads up to four comma-separated positioning values and sets a
 * format bit for each place filled: 0x1 x placement, 0x2 y placement, 0x4 x advance and 0x8 y
 * advance. writeValueRecord writes the fields those bits select.
 */
#include "source/ParserPrimitives.h"

#include <gtest/gtest.h>

#include "sfnt/Block.h"
#include "source/SourceFixture.h"
#include "support/FontBuilder.h"

namespace {

// Builds a tag from exactly four characters plus the terminator.
OpenType::Tag tagOf(const char (&text)[5]) { return OpenType::Tag(text); }

TEST(ParserPrimitives, ExpectSymbolConsumesTheTokenEitherWay) {
  SourceFixture fixture("{ lookup");
  EXPECT_TRUE(expectSymbol(fixture.preprocessor, "{"));
  // A mismatch still consumes its token: the second call eats "lookup", and the third finds the
  // end, reported as an empty token.
  EXPECT_FALSE(expectSymbol(fixture.preprocessor, "{"));
  EXPECT_FALSE(expectSymbol(fixture.preprocessor, ";"));
  EXPECT_EQ(fixture.diagnostics(),
            "file.ot(l.1 c.2): error: \"{\" expected instead of \"lookup\".\n"
            "file.ot(l.1 c.9): error: \";\" expected instead of \"\".\n");
}

TEST(ParserPrimitives, ExpectTagPadsWithSpacesAndRejectsLongTokens) {
  SourceFixture fixture("latn ab DFLT abcde ;");
  Preprocessor &source = fixture.preprocessor;
  // Short tokens are padded with spaces, and a symbol such as ";" is accepted. A token over four
  // bytes, or the end of input, gives tag value 0 and an error.
  EXPECT_EQ(expectTag(source), tagOf("latn"));
  EXPECT_EQ(expectTag(source), tagOf("ab  "));
  EXPECT_EQ(expectTag(source), tagOf("DFLT"));
  EXPECT_EQ(expectTag(source).value(), 0u);
  EXPECT_EQ(expectTag(source), tagOf(";   "));
  EXPECT_EQ(expectTag(source).value(), 0u);
  EXPECT_EQ(fixture.diagnostics(),
            "file.ot(l.1 c.14): error: OpenType tag expected instead of \"abcde\".\n"
            "file.ot(l.1 c.21): error: OpenType tag expected instead of \"\".\n");
}

// With nothing queued, a position is the reading point: where the lexer
// stopped after the previous token, not where the next one starts.
TEST(ParserPrimitives, ExpectIdentifierChecksTheFirstTwoBytes) {
  SourceFixture fixture(".notdef _a a- 5 @ 1x x1. .5");
  Preprocessor &source = fixture.preprocessor;
  const char *expected[] = {".notdef", "_a", "a", "<Unknown>", "<Unknown>", "<Unknown>", "<Unknown>", "x1.", ".5"};
  // Only the first two bytes decide, so "x1." and ".5" pass while "1x", "5" and "@" fail. "a-"
  // splits at the hyphen, leaving "-" to fail. Each failure returns "<Unknown>" and still consumes
  // its token.
  for (const char *name : expected) EXPECT_EQ(expectIdentifier(source), util::String(name));
  EXPECT_EQ(fixture.diagnostics(),
            "file.ot(l.1 c.14): error: Identifier expected instead of \"-\".\n"
            "file.ot(l.1 c.14): error: Identifier expected instead of \"5\".\n"
            "file.ot(l.1 c.17): error: Identifier expected instead of \"@\".\n"
            "file.ot(l.1 c.18): error: Identifier expected instead of \"1x\".\n");
}

TEST(ParserPrimitives, ExpectNumberReadsSignsAndReportsNumbersOutOfRange) {
  SourceFixture fixture("42 - 7 +3 -8 32767 -32768 32768 - 40000 99999999999999999999 12x 1.5 ;");
  Preprocessor &source = fixture.preprocessor;
  const std::int32_t expected[] = {42, -7, 3, -8, 32767, -32768, 32767, -32768, 32767, 12, 1, 0, 0};
  // A sign may stand apart from its digits, as in "- 7". Values out of range are reported and
  // clamped to the nearer limit, so 32768 gives 32767 and -40000 gives -32768. "12x" and "1.5" are
  // reported but give their leading digits, and ";" gives 0.
  for (std::int32_t value : expected) EXPECT_EQ(expectNumber(source, -32768, 32767), value);
  EXPECT_EQ(fixture.diagnostics(),
            "file.ot(l.1 c.27): error: Number 32768 is out of range -32768 to 32767.\n"
            "file.ot(l.1 c.33): error: Number -40000 is out of range -32768 to 32767.\n"
            "file.ot(l.1 c.41): error: Number 99999999999999999999 is out of range -32768 to 32767.\n"
            "file.ot(l.1 c.62): error: Number expected instead of \"12x\".\n"
            "file.ot(l.1 c.66): error: Number expected instead of \"1.5\".\n"
            "file.ot(l.1 c.70): error: Number expected instead of \";\".\n");
}

TEST(ParserPrimitives, ExpectNumberNamesWhatIsOutOfRange) {
  SourceFixture fixture("2 0");
  // The given noun replaces "Number" in the range message; 2 is clamped to 1.
  EXPECT_EQ(expectNumber(fixture.preprocessor, 0, 1, "Sequence index"), 1);
  EXPECT_EQ(expectNumber(fixture.preprocessor, 0, 1, "Sequence index"), 0);
  EXPECT_EQ(fixture.diagnostics(), "file.ot(l.1 c.1): error: Sequence index 2 is out of range 0 to 1.\n");
}

TEST(ParserPrimitives, ExpectNumberAfterASignReportsAtTheReadingPoint) {
  SourceFixture fixture("- x");
  // The error names "x" but is placed at c.2, the sign's position, and the result is 0.
  EXPECT_EQ(expectNumber(fixture.preprocessor, -32768, 32767), 0);
  EXPECT_EQ(fixture.diagnostics(), "file.ot(l.1 c.2): error: Number expected instead of \"x\".\n");
}

// One value-record parse: the source, the four expected fields, the expected format bits and the
// token that must be left next.
struct ValueCase {
  const char *source;
  std::int16_t x, y, xAdvance, yAdvance;
  std::uint16_t format;
  const char *next;  // the token left for the caller
};

TEST(ParserPrimitives, ValueRecordsLeaveOutEmptyPlaces) {
  // A lone number is an x placement, and each leading comma moves on one place. A zero still sets
  // its bit, so "0" gives 0x1. Parsing stops at the first token that does not continue the record:
  // "1 2" leaves 2, and a comma after the fourth place is left for the caller.
  const ValueCase cases[] = {
      {"5 ;", 5, 0, 0, 0, 0x1, ";"},
      {"0 ;", 0, 0, 0, 0, 0x1, ";"},
      {", 5 ;", 0, 5, 0, 0, 0x2, ";"},
      {",,-40 ;", 0, 0, -40, 0, 0x4, ";"},
      {"1, 2, 3, 4 ;", 1, 2, 3, 4, 0xF, ";"},
      {",,,7, ;", 0, 0, 0, 7, 0x8, ","},
      {"1 2", 1, 0, 0, 0, 0x1, "2"},
      {",,-80 5", 0, 0, -80, 0, 0x4, "5"},
      {"5,,20 ;", 5, 0, 20, 0, 0x5, ";"},
      {",,-80,0 ,,20", 0, 0, -80, 0, 0xC, ","},
  };
  for (const ValueCase &c : cases) {
    SourceFixture fixture(c.source);
    ValueRecord record = parseValueRecord(fixture.preprocessor);
    EXPECT_EQ(record.XPlacement, c.x) << c.source;
    EXPECT_EQ(record.YPlacement, c.y) << c.source;
    EXPECT_EQ(record.XAdvance, c.xAdvance) << c.source;
    EXPECT_EQ(record.YAdvance, c.yAdvance) << c.source;
    EXPECT_EQ(record.format, c.format) << c.source;
    EXPECT_EQ(fixture.preprocessor.peek(0), util::String(c.next)) << c.source;
    EXPECT_EQ(fixture.diagnostics(), "") << c.source;
  }
}

TEST(ParserPrimitives, ValueRecordIsNeverEmpty) {
  SourceFixture fixture("; a ,,, ; y");
  ValueRecord first = parseValueRecord(fixture.preprocessor);
  // A missing number is reported and its token consumed, yet the record still takes the place it
  // was aiming at: x placement here, y advance after three commas.
  EXPECT_EQ(first.format, 0x1);
  EXPECT_EQ(fixture.preprocessor.next(), util::String("a"));
  ValueRecord second = parseValueRecord(fixture.preprocessor);
  EXPECT_EQ(second.format, 0x8);
  EXPECT_EQ(fixture.preprocessor.peek(0), util::String("y"));
  EXPECT_EQ(fixture.diagnostics(),
            "file.ot(l.1 c.2): error: Number expected instead of \";\".\n"
            "file.ot(l.1 c.10): error: Number expected instead of \";\".\n");
}

// A comma after a value goes on with its record while the record has places
// left; more commas than that could begin the next record with any number of
// them, which is reported rather than guessed.
TEST(ParserPrimitives, CommasBetweenValuesNeverMoveAValueSilently) {
  struct Case {
    const char *source;
    const char *records;  // "x,y,xAdvance,yAdvance/format" for each record
    const char *diagnostics;
  } cases[] = {
      {",,-80 ,,20 ;", "0,0,-80,0/4 0,0,20,0/4",
       "file.ot(l.1 c.8): error: Ambiguous commas after a positioning value: write \",,-80,0 ,,20\" to end the value "
       "before them.\n"},
      {"1,2,3 ,,- 4 ;", "1,2,3,0/7 0,0,-4,0/4",
       "file.ot(l.1 c.8): error: Ambiguous commas after a positioning value: write \"1,2,3,0 ,,-4\" to end the value "
       "before them.\n"},
      {",,-80,0 ,,20 ;", "0,0,-80,0/12 0,0,20,0/4", ""},
      {"5 ,,, -7 ;", "5,0,0,-7/9", ""},
      {"1,2 ,,-3 ;", "1,2,0,-3/11", ""},
      {",,,, 5 ;", "0,0,0,0/8 5,0,0,0/1", "file.ot(l.1 c.5): error: Number expected instead of \",\".\n"},
  };
  for (const Case &c : cases) {
    SourceFixture fixture(c.source);
    std::string records;
    // Records are parsed back to back until ";", so each case shows where one record ended and the
    // next began.
    while (fixture.preprocessor.peek(0) != ";") {
      ValueRecord record = parseValueRecord(fixture.preprocessor);
      records += (records.empty() ? "" : " ") + std::to_string(record.XPlacement) + "," +
                 std::to_string(record.YPlacement) + "," + std::to_string(record.XAdvance) + "," +
                 std::to_string(record.YAdvance) + "/" + std::to_string(record.format);
    }
    // Commas up to the number of places left continue the record, as in "5 ,,, -7" giving format
    // 9. With more commas than that, the record ends, an error is reported, and the commas begin
    // the next record. A fourth comma in one record is reported as a missing number.
    EXPECT_EQ(records, c.records) << c.source;
    EXPECT_EQ(fixture.diagnostics(), c.diagnostics) << c.source;
  }
}

TEST(ParserPrimitives, ValueRecordsWriteOnlyTheirFormatsFields) {
  struct Case {
    ValueRecord record;
    const char *hex;
  } cases[] = {
      {{5, 0, 0, 0, 0x1}, "0005"},
      {{0, 0, -40, 0, 0x4}, "FFD8"},
      {{1, 2, 3, 4, 0xF}, "0001 0002 0003 0004"},
      {{0, 7, 0, -1, 0xA}, "0007 FFFF"},
  };
  // Only fields whose bit is set are written, as two bytes each in x, y, x advance, y advance
  // order. So 0xA writes y placement 7 and y advance -1 as FFFF.
  for (const Case &c : cases) {
    auto block = util::makeCounted<OpenType::Block>();
    OpenType::BlockWriter writer(block);
    writeValueRecord(c.record, c.record.format, writer);
    EXPECT_EQ(fixture::hex(block), c.hex);
  }
}

TEST(ParserPrimitives, ValueRecordsCompareFieldByFieldIgnoringTheFormat) {
  // Comparison is lexicographic over the four signed fields. a and b first differ at x advance, 3
  // < 4, and a equals c even though their formats differ.
  ValueRecord a{1, 2, 3, 4, 0xF}, b{1, 2, 4, 0, 0x7}, c{1, 2, 3, 4, 0x1};
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_TRUE(b > a);
  EXPECT_FALSE(a < c);
  EXPECT_FALSE(a > c);
  ValueRecord negative{-1, 0, 0, 0, 0x1};
  EXPECT_TRUE(negative < (ValueRecord{0, 0, 0, 0, 0x1}));
}

}  // namespace
