/*
 * Checks the text an Exception builds. It starts with the file name of the innermost
 * FontContextGuard, then lists each live ActivityGuard from outermost to innermost, joined by
 * commas, then the message with a full stop. The second test shows that this text is fixed when
 * the Exception is constructed, so it survives after the guards are gone and prints the same
 * through operator<<.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "sfnt/Exception.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

using fixture::TestFontFile;
using OpenType::ActivityGuard;
using OpenType::Exception;
using OpenType::FontContextGuard;

namespace {

// A font whose file name is set by a read that fails (the file is absent).
struct NamedFont : TestFontFile {
  // The read fails because the file is absent, and the catch swallows the error, leaving a font
  // that carries the name as its file name but has no tables.
  explicit NamedFont(const std::string &name) {
    try {
      readTables(name.c_str());
    } catch (const Exception &) {
    }
  }
};

}  // namespace

TEST(Exception, TextShowsTheTopFontThenEveryActivityOuterFirst) {
  TempDirectory directory;
  NamedFont a(directory.file("a.ttf").string()), b(directory.file("b.ttf").string());
  std::string fontA = "Font \"" + directory.file("a.ttf").string() + "\"";
  std::string fontB = "Font \"" + directory.file("b.ttf").string() + "\"";

  EXPECT_EQ(Exception("Could not open file").message(), "Could not open file.");
  {
    ActivityGuard outer("extracting glyph data");
    EXPECT_EQ(Exception("Oops").message(), "extracting glyph data: Oops.");
  }
  {
    FontContextGuard font(a);
    ActivityGuard activity("reading from file");
    EXPECT_EQ(Exception("Unknown sfnt version: 74727565").message(),
              fontA + ", reading from file: Unknown sfnt version: 74727565.");
  }
  {
    FontContextGuard font(a);
    ActivityGuard outer("extracting 'hmtx' table");
    // Entering the same font twice does not repeat its name in the text.
    FontContextGuard again(a);
    ActivityGuard inner("extracting 'hhea' table");
    EXPECT_EQ(Exception("X").message(),
              fontA + ", extracting 'hmtx' table, extracting 'hhea' table: X.");
    // A later guard for another font replaces the font part of the text rather than adding to it;
    // the activities stay as they were.
    FontContextGuard other(b);
    EXPECT_EQ(Exception("Y").message(),
              fontB + ", extracting 'hmtx' table, extracting 'hhea' table: Y.");
  }
  // With every guard out of scope, only the message and its full stop remain.
  EXPECT_EQ(Exception("Empty again").message(), "Empty again.");
}

TEST(Exception, KeepsTheContextItWasBuiltInAfterTheGuardsAreGone) {
  util::CountedPointer<Exception> warning;
  try {
    ActivityGuard activity("writing tables to file \"out.ttf\"");
    // Built while the guard is alive and checked only after the scope has closed.
    warning = util::makeCounted<Exception>("Something odd");
    throw Exception("Could not write file");
  } catch (const Exception &error) {
    EXPECT_EQ(error.message(), "writing tables to file \"out.ttf\": Could not write file.");
  }
  EXPECT_EQ(warning->message(), "writing tables to file \"out.ttf\": Something odd.");
  std::ostringstream stream;
  stream << *warning;
  EXPECT_EQ(stream.str(), "writing tables to file \"out.ttf\": Something odd.");
}
