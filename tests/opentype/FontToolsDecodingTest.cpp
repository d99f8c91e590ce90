// Coverage and ClassDef tables as an independent reader decodes them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "opentype/ClassDef.h"
#include "opentype/Coverage.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RequiredTools.h"

namespace {

// The first python3 on PATH that can import fontTools; empty when none can.
std::string pythonWithFontTools() {
  // PATH is split on colons; an unset or empty PATH still yields one pass, since start 0 is not
  // past size 0, so "python3" is tried relative to the working directory, as it is for any empty
  // entry.
  const char *path = std::getenv("PATH");
  std::string directories = path ? path : "";
  for (std::size_t start = 0; start <= directories.size();) {
    std::size_t end = std::min(directories.find(':', start), directories.size());
    std::filesystem::path candidate = std::filesystem::path(directories.substr(start, end - start)) / "python3";
    // Moving start past the colon, or past the end on the last entry, is what ends the loop.
    start = end + 1;
    // Only executable candidates are worth launching a process for.
    if (access(candidate.c_str(), X_OK) != 0) continue;
    // A zero exit status means the import succeeded; any other status keeps the search going.
    ProcessResult result = runProcess(std::filesystem::current_path(), {candidate.string(), "-c", "import fontTools"});
    if (result.exitStatus == 0) return candidate.string();
  }
  return "";
}

// Decodes each "Coverage:hex" or "ClassDef:hex" argument into one line: the
// covered glyph ids in order, or "glyph=class" for each classed glyph.
const char *decoder = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import OTTableReader
font = TTFont()
font.setGlyphOrder(["g%d" % i for i in range(400)])
for argument in sys.argv[1:]:
    kind, data = argument.split(":")
    table = getattr(otTables, kind)()
    table.decompile(OTTableReader(bytes.fromhex(data)), font)
    if kind == "Coverage":
        print(" ".join(str(font.getGlyphID(glyph)) for glyph in table.glyphs))
    else:
        pairs = sorted((font.getGlyphID(glyph), value) for glyph, value in table.classDefs.items())
        print(" ".join("%d=%d" % pair for pair in pairs))
)";

// The hex dump is stripped of spaces so the argument is the kind, a colon, then one unbroken run
// of digits that the script splits at the colon.
std::string tableArgument(const char *kind, const util::CountedPointer<TableBlock> &table) {
  std::string digits;
  for (char c : fixture::hex(*table))
    if (c != ' ') digits += c;
  return std::string(kind) + ":" + digits;
}

}  // namespace

TEST(CommonTables, FontToolsDecodesBothFormatsToTheGlyphsTheyWereBuiltFrom) {
  std::string python = pythonWithFontTools();
  LIGREX_REQUIRE_TOOL(!python.empty(), "python3 with fontTools on PATH");

  // Lists of isolated glyphs, short runs and long runs, so the writer is exercised on differently
  // shaped coverage.
  std::vector<std::vector<std::uint16_t>> coverages = {{5, 7}, {5, 6, 7, 9, 10, 11}, {1, 2, 3, 10, 200, 201, 202, 203}};
  // Each ClassDef input is indexed by glyph id and holds that glyph's class; class 0 entries are
  // left out of the decoder's output.
  std::vector<std::vector<std::uint16_t>> classDefs = {std::vector<std::uint16_t>(20), std::vector<std::uint16_t>(300)};
  classDefs[0][10] = 1;
  classDefs[0][12] = 2;
  // Glyphs 100 to 199 take class 1 and 200 to 299 class 3, while glyphs below 100 stay in class 0
  // and print nothing.
  for (std::size_t glyph = 100; glyph < 300; ++glyph) classDefs[1][glyph] = std::uint16_t(glyph < 200 ? 1 : 3);

  std::vector<std::string> command = {python, "-c", decoder};
  std::string expected;
  for (const auto &glyphs : coverages) {
    command.push_back(tableArgument("Coverage", writeCoverage(glyphs)));
    // For {5, 7} the expected line is "5 7".
    for (std::size_t i = 0; i < glyphs.size(); ++i) expected += (i ? " " : "") + std::to_string(glyphs[i]);
    expected += "\n";
  }
  for (const auto &classes : classDefs) {
    command.push_back(tableArgument("ClassDef", writeClassDef(classes)));
    std::string line;
    // For classDefs[0] this builds "10=1 12=2".
    for (std::size_t glyph = 0; glyph < classes.size(); ++glyph)
      if (classes[glyph] != 0) line += (line.empty() ? "" : " ") + std::to_string(glyph) + "=" + std::to_string(classes[glyph]);
    expected += line + "\n";
  }

  // One run decodes every argument in order, one line each, so the output lines up with the
  // expected text.
  ProcessResult result = runProcess(std::filesystem::current_path(), command);
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, expected);
}
