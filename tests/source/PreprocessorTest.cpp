/*
 * Checks the lexer and its bookkeeping. A parameterized table gives each source with the tokens it
 * must produce, written as text@line:column, where the reported column is one past the token's
 * first character. Single tests then cover look-ahead, positions, reporting with counts and the
 * error limit, an unopenable file, a pipe and a million tokens. SourceFixture wraps the
 * preprocessor and collects its diagnostics as text.
 */
#include "source/Preprocessor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>
#include <thread>

#include "source/SourceFixture.h"

namespace {

struct LexCase {
  const char *name;
  std::string source;
  const char *tokens;
};

void PrintTo(const LexCase &c, std::ostream *os) { *os << c.name; }

class Lexing : public testing::TestWithParam<LexCase> {};

TEST_P(Lexing, TokensAndPositions) {
  SourceFixture fixture(GetParam().source);
  EXPECT_EQ(fixture.tokens(), GetParam().tokens);
  // Every case here must lex without a single diagnostic.
  EXPECT_EQ(fixture.diagnostics(), "");
}

// The star that opens a block comment can also close it, and comments do not nest, so leftover "*"
// and "/" become tokens. "->" is one token, but "- >" is two. "." and "_" join words while "-"
// splits them. A quoted name is one token with its quotes. Each byte above 0x7F is its own token.
// A carriage return counts as one column.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lexing,
    testing::Values(
        LexCase{"LineComment", "a//x\nb", "a@1:2 b@2:2"},
        LexCase{"SlashAloneIsASymbol", "a/b", "a@1:2 /@1:3 b@1:4"},
        LexCase{"BlockCommentMayCloseOnItsOwnStar", "/*/ x */", "x@1:6 *@1:8 /@1:9"},
        LexCase{"BlockCommentsDoNotNest", "/* /* */ a */", "a@1:11 *@1:13 /@1:14"},
        LexCase{"ArrowIsOneSymbol", "a->b - > -->", "a@1:2 ->@1:3 b@1:5 -@1:7 >@1:9 -@1:11 ->@1:12"},
        LexCase{"GlyphNamesAreWords", ".notdef a.sc uni0041 f_f_i .", ".notdef@1:2 a.sc@1:10 uni0041@1:15 f_f_i@1:23 .@1:29"},
        LexCase{"NumberLikeWordsKeepLetters", "12a 1.5 -5", "12a@1:2 1.5@1:6 -@1:10 5@1:11"},
        LexCase{"HyphenSplitsNames", "a-b", "a@1:2 -@1:3 b@1:4"},
        LexCase{"QuotedNamesAreOneTokenWithTheirQuotes", "[\"ka-deva\" \"a b\"]\"\"",
                "[@1:2 \"ka-deva\"@1:3 \"a b\"@1:13 ]@1:18 \"\"@1:19"},
        LexCase{"LinesAndTabsCount", "\n\nx\n\t y", "x@3:2 y@4:7"},
        LexCase{"CarriageReturnIsWhiteSpaceAndAColumn", "a\r\nb\rc", "a@1:2 b@2:2 c@2:4"},
        LexCase{"HighBytesAreSingleCharacterTokens", "\x80\xff" "a\xe9", "\x80@1:2 \xff@1:3 a@1:4 \xe9@1:5"},
        LexCase{"NulSeparatesTokens", std::string("ab\0cd", 5), "ab@1:2 cd@1:5"},
        LexCase{"NulAfterWhiteSpaceIsConsumedWithIt", std::string("a \0b", 4), "a@1:2 b@1:5"},
        LexCase{"NulBeforeACommentIsConsumedWithIt", std::string("a\n\0/* c */b", 12), "a@1:2 b@2:10"},
        LexCase{"WhiteSpaceAfterANulIsSkipped", std::string("->\0 fi", 6), "->@1:2 fi@1:6"},
        LexCase{"LineFeedAfterANulIsSkipped", std::string("->\0\nfi", 6), "->@1:2 fi@2:2"},
        // As with three NUL bytes in a row, the third ends the token read.
        LexCase{"WhiteSpaceBetweenNulsIsSkipped", std::string("; \0 \0\t\0 x", 9), ";@1:2"},
        LexCase{"EmptyFile", "", ""},
        LexCase{"OnlyCommentsAndDirectives", "// c\n#output \"o.ttf\"\n/* c */ ", ""},
        LexCase{"UnterminatedBlockComment", "a /* b", "a@1:2"},
        LexCase{"DirectiveAnywhereATokenMayStart", "a #output \"o\"\nb", "a@1:2 b@2:2"}),
    [](const testing::TestParamInfo<LexCase> &info) { return info.param.name; });

TEST(Preprocessor, LooksAheadWithoutConsuming) {
  SourceFixture fixture("one two three");
  Preprocessor &source = fixture.preprocessor;
  const util::String &first = source.peek(0);
  EXPECT_EQ(source.peek(2), util::String("three"));
  EXPECT_EQ(first, "one");  // reading ahead keeps the queued tokens in place
  EXPECT_EQ(source.peek(0), util::String("one"));
  // Peeking past the last token gives an empty string.
  EXPECT_EQ(source.peek(3), util::String());
  source.skip(2);
  // "three" starts at column 9, so its reported position is 10.
  EXPECT_EQ(source.position().column, 10);
  EXPECT_EQ(source.next(), util::String("three"));
  EXPECT_TRUE(source.atEnd());
  // next() at the end also gives an empty string.
  EXPECT_EQ(source.next(), util::String());
}

TEST(Preprocessor, PositionOfAnEmptyQueueIsTheReadingPointWithoutReadingAhead) {
  SourceFixture fixture("  a b");
  Preprocessor &source = fixture.preprocessor;
  PreprocessorPosition start = source.position();
  EXPECT_EQ(start.line, 1);
  // Before anything is read, the position is 1:1 rather than that of "a".
  EXPECT_EQ(start.column, 1);
  source.next();
  // "a" and the character after it have been read.
  PreprocessorPosition after = source.position();
  EXPECT_EQ(after.line, 1);
  EXPECT_EQ(after.column, 5);
}

TEST(Preprocessor, ReportsWithTheExactPrefixAndCounts) {
  SourceFixture fixture("x");
  Preprocessor &source = fixture.preprocessor;
  PreprocessorPosition position = source.position();
  source.peek(0);
  // peek(0) reads "x", so the warning lands at c.2, while the position saved earlier still says
  // c.1. Errors and warnings are counted separately.
  source.report(source.position(), true) << "careful" << std::endl;
  source.report(position) << "bad" << std::endl;
  EXPECT_EQ(fixture.diagnostics(), "file.ot(l.1 c.2): warning: careful\nfile.ot(l.1 c.1): error: bad\n");
  EXPECT_EQ(source.diagnostics().errorCount(), 1);
  EXPECT_EQ(source.diagnostics().warningCount(), 1);
}

// A line of 2^29 tabs takes the column past 2^31; the counting is shown from
// just below that instead of reading 512 MiB of tabs.
TEST(Preprocessor, PositionsPast32BitsAreCountedAndReportedAndNeverWrap) {
  SourceFixture fixture("x");
  Preprocessor &source = fixture.preprocessor;
  PreprocessorPosition position = source.position();
  position.column = (PositionCounter(1) << 31) - 2;
  // A tab adds four columns, taking 2^31-2 to 2^31+2, which is printed in full.
  countPosition('\t', position.line, position.column);
  source.report(position) << "far" << std::endl;
  EXPECT_EQ(fixture.diagnostics(), "file.ot(l.1 c.2147483650): error: far\n");

  constexpr PositionCounter largest = std::numeric_limits<PositionCounter>::max();
  PositionCounter line = largest, column = largest - 2;
  // At the type's maximum the counters saturate: the column stays there after a tab, a character
  // or 10 more columns. A line feed leaves the line at its maximum but resets the column to 1.
  countPosition('\t', line, column);
  EXPECT_EQ(column, largest);
  countPosition('x', line, column);
  countColumns(10, column);
  EXPECT_EQ(column, largest);
  countPosition('\n', line, column);
  EXPECT_EQ(line, largest);
  EXPECT_EQ(column, 1u);
}

TEST(Preprocessor, TheErrorPastTheLimitThrowsBeforeWritingAnything) {
  SourceFixture fixture("");
  Preprocessor &source = fixture.preprocessor;
  for (int i = 0; i < 200; ++i) source.report(source.position()) << "e" << std::endl;
  for (int i = 0; i < 1000; ++i) source.report(source.position(), true) << "w" << std::endl;
  std::string before = fixture.diagnostics();
  // 200 errors pass and 1000 warnings never count toward the limit. The next error is counted,
  // making 201, and throws before any text is written.
  EXPECT_THROW(source.report(source.position()), TooManyErrorsException);
  EXPECT_EQ(fixture.diagnostics(), before);
  EXPECT_EQ(source.diagnostics().errorCount(), 201);
}

TEST(Preprocessor, BaseClassReportsEveryDirectiveAsUnknown) {
  TempDirectory directory;
  std::ostringstream out;
  Diagnostics diagnostics(out, 10);
  // The plain Preprocessor knows no directives, so "#input" is reported as an unknown option, an
  // error, and lexing continues after it.
  Preprocessor source(directory.write("b.ot", "#input \"x\"\na.b").string(), diagnostics);
  EXPECT_EQ(source.next(), util::String("a"));  // '.' belongs to no word here
  EXPECT_NE(out.str().find("): error: Unknown option \"#input\".\n"), std::string::npos);
}

TEST(Preprocessor, UnopenableSourceThrowsItsMessage) {
  TempDirectory directory;
  try {
    std::ostringstream out;
    Diagnostics diagnostics(out, LayoutPreprocessor::errorLimit);
    LayoutPreprocessor source(directory.file("missing.ot").string(), diagnostics);
    // The constructor throws a util::String message, and FAIL() is reached only if it returns.
    FAIL();
  } catch (const util::String &message) {
    EXPECT_EQ(message, util::String("Error: couldn't open file \"" + directory.file("missing.ot").string() + "\"."));
  }
}

// A source that cannot seek (a pipe) is read as it comes.
TEST(Preprocessor, ReadsASourceFromAPipe) {
  TempDirectory directory;
  std::string path = directory.file("pipe.ot").string();
  // Opening a named pipe for writing blocks until a reader opens it, so the writer runs on its own
  // thread and is joined once the Preprocessor has opened the pipe.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::thread writer([&path] { std::ofstream(path) << "a b\n c"; });
  std::ostringstream out;
  Diagnostics diagnostics(out, 10);
  Preprocessor source(path, diagnostics);
  writer.join();
  std::string tokens;
  while (!source.atEnd()) tokens += source.next().toStdString();
  // Tokens on both sides of the line break come through, concatenated to "abc".
  EXPECT_EQ(tokens, "abc");
}

TEST(Preprocessor, LexesAMillionTokens) {
  std::string text;
  // Alternating ";" and "a" gives a million one-character tokens, and skipping one at a time must
  // reach the end after exactly that many.
  for (int i = 0; i < 1000000; ++i) text += i % 2 ? "a " : "; ";
  SourceFixture fixture(text);
  Preprocessor &source = fixture.preprocessor;
  int count = 0;
  while (!source.atEnd()) {
    source.skip(1);
    ++count;
  }
  EXPECT_EQ(count, 1000000);
}

}  // namespace
