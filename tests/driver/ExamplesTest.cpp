// Every source under examples/ compiled where it is run, as a reader would
// run it, with the written font checked by ots-sanitize and shaped by
// hb-shape with positions: once without what the example adds, once with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/DejaVuCompile.h"

namespace {

struct ExampleCase {
  const char *name;
  const char *source;  // under examples/; its #output is a bare file name
  const char *font;    // that #output
  const char *text;
  const char *offOptions;  // for hb-shape, separated by spaces
  const char *off;         // hb-shape's output with positions
  const char *onOptions;
  const char *on;
  const char *input = realfonts::dejaVuSans;  // the font the source reads
};

void PrintTo(const ExampleCase &c, std::ostream *os) { *os << c.source; }

std::filesystem::path examplesFolder() { return std::filesystem::path(LIGREX_SOURCE_DIR) / "examples"; }

// The example copied into the directory and compiled there; a clean run
// prints the summary twice and ends with 0.
void compileExample(const TempDirectory &directory, const ExampleCase &c) {
  std::filesystem::copy_file(examplesFolder() / c.source, directory.file(c.source));
  ProcessResult result = runLigrex(directory.path(), {c.source});
  std::string summary = std::string(c.source) + ": 0 errors, 0 warnings.\n";
  EXPECT_EQ(result.standardOutput, summary + summary + "Wrote " + c.font + ".\n");
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_TRUE(std::filesystem::exists(directory.file(c.font)));
}

// DejaVu Sans advances, in its 2048 units: Т 1251, Г 1249, У 1248, I 604,
// I.alt 908, J 604, J.alt 1048, y 1212, y.alt 1298, f 721, fi and fl 1290.
const ExampleCase examples[] = {
    {"Ligatures", "ligatures.ot", "ligatures.ttf", "fifty flowers", "--features=-liga",
     "[f=0+721|i=1+569|f=2+703|t=3@-18,0+785|y=4+1212|space=5+651|f=6+721|l=7+569|o=8+1253|w=9+1675|e=10+1260|"
     "r=11+842|s=12+1067]",
     "", "[fi=0+1290|f=2+703|t=3@-18,0+785|y=4+1212|space=5+651|fl=6+1290|o=8+1253|w=9+1675|e=10+1260|r=11+842|s=12+1067]"},
    // Т and Г lose 300 units before о, У 200 before с.
    {"KerningWithGroups", "kerning.ot", "kerning.ttf", "Тот Город Уса", "--features=-kern",
     "[uni0422=0+1251|uni043E=1+1253|uni0442=2+1193|space=3+651|uni0413=4+1249|uni043E=5+1253|uni0440=6+1300|"
     "uni043E=7+1253|uni0434=8+1416|space=9+651|uni0423=10+1248|uni0441=11+1126|uni0430=12+1255]",
     "",
     "[uni0422=0+951|uni043E=1+1253|uni0442=2+1193|space=3+651|uni0413=4+949|uni043E=5+1253|uni0440=6+1300|"
     "uni043E=7+1253|uni0434=8+1416|space=9+651|uni0423=10+1048|uni0441=11+1126|uni0430=12+1255]"},
    // The marks' anchors are the points at (-512, 1147): over q at 616,
    // 616 + 512 - 1300 = -172 across; the second mark 1600 - 1147 = 453 up.
    {"AccentsStackedByMarkAttachment", "accents.ot", "accents.ttf", "q\xCC\x82\xCC\x81x\xCC\x8C\xCC\x80",
     "--features=-mark,-mkmk", "[q=0+1300|uni0302=0+0|acutecomb=0+0|x=3+1212|uni030C=3+0|gravecomb=3+0]", "",
     "[q=0+1300|uni0302=0@-172,0+0|acutecomb=0@-172,453+0|x=3+1212|uni030C=3@-98,0+0|gravecomb=3@-98,453+0]"},
    {"StylisticSet", "stylistic-set.ot", "stylistic-set.ttf", "Illinois July", "",
     "[I=0+604|l=1+569|l=2+569|i=3+569|n=4+1298|o=5+1253|i=6+569|s=7+1067|space=8+651|J=9+604|u=10+1298|"
     "l=11+569|y=12+1212]",
     "--features=ss01",
     "[I.alt=0+908|l.alt=1+569|l.alt=2+569|i=3+569|n=4+1298|o=5+1253|i=6+569|s=7+1067|space=8+651|J.alt=9+1048|"
     "u=10+1298|l.alt=11+569|y.alt=12+1298]"},
    {"TurkishLocalForms", "turkish.ot", "turkish.ttf", "fincan fil", "--script=latn --language=en",
     "[fi=0+1290|n=2+1298|c=3+1126|a=4+1255|n=5+1298|space=6+651|fi=7+1290|l=9+569]", "--script=latn --language=tr",
     "[f=0+721|uni0456=1+569|n=2+1298|c=3+1126|a=4+1255|n=5+1298|space=6+651|f=7+721|uni0456=8+569|l=9+569]"},
    // Only the I next to l: the I of "Ida" stays.
    {"ChainingContextualSubstitution", "contextual.ot", "contextual.ttf", "Illinois Ida", "--features=-calt",
     "[I=0+604|l=1+569|l=2+569|i=3+569|n=4+1298|o=5+1253|i=6+569|s=7+1067|space=8+651|I=9+604|d=10+1300|a=11+1255]",
     "",
     "[I.alt=0+908|l=1+569|l=2+569|i=3+569|n=4+1298|o=5+1253|i=6+569|s=7+1067|space=8+651|I=9+604|d=10+1300|"
     "a=11+1255]"},
    // A font with CFF outlines.
    {"HistoricalLigaturesInAnOtfFont", "historical-ligatures.ot", "historical-ligatures.otf", "The strict office",
     "--features=-liga",
     "[T=0+670|h=1+515|e=2+390|space=3+200|s=4+323|t=5+314|r=6+334|i=7+245|c=8+377|t=9+314|space=10+200|o=11+495|"
     "f=12+318|f=13+318|i=14+245|c=15+377|e=16+390]",
     "",
     "[T_h=0+1041|e=2+390|space=3+200|s_t=4+641|r=6+334|i=7+245|c_t=8+681|space=10+200|o=11+495|f_f_i=12+774|"
     "c=15+377|e=16+390]",
     realfonts::ebGaramondRegular},
};

class Examples : public testing::TestWithParam<ExampleCase> {};

TEST_P(Examples, CompileCleanlyAndShapeDifferentlyWithWhatTheyAdd) {
  const ExampleCase &c = GetParam();
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(c.input), c.input);
  TempDirectory directory;
  compileExample(directory, c);
  if (HasFatalFailure()) return;
  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", c.font});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  ProcessResult off = shapeText(directory, c.offOptions, c.text, c.font);
  EXPECT_EQ(off.standardOutput, std::string(c.off) + "\n") << off.standardError;
  ProcessResult on = shapeText(directory, c.onOptions, c.text, c.font);
  EXPECT_EQ(on.standardOutput, std::string(c.on) + "\n") << on.standardError;
}

INSTANTIATE_TEST_SUITE_P(Cases, Examples, testing::ValuesIn(examples),
                         [](const testing::TestParamInfo<ExampleCase> &info) { return info.param.name; });

TEST(ExamplesFolder, EverySourceHasACase) {
  std::vector<std::string> sources, covered;
  for (const auto &entry : std::filesystem::directory_iterator(examplesFolder()))
    if (entry.path().extension() == ".ot") sources.push_back(entry.path().filename().string());
  for (const ExampleCase &c : examples) covered.push_back(c.source);
  std::sort(sources.begin(), sources.end());
  std::sort(covered.begin(), covered.end());
  EXPECT_EQ(sources, covered);
}

}  // namespace
