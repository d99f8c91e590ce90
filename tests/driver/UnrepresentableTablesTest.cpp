// Sources whose tables OpenType cannot represent: tags that would be listed
// twice, and counts too large for their 16-bit fields. Each is reported once,
// at the definition that goes too far, and no font is written.

#include <gtest/gtest.h>

#include <string>

#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/TempDirectory.h"

namespace {

// Joins count copies of text; the reserve makes one allocation for the 65536-fold sources below,
// and a count of 0 gives an empty string.
std::string repeated(const std::string &text, int count) {
  std::string result;
  result.reserve(text.size() * std::size_t(count));
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// Four letters, different for every number below 26^4.
std::string tag(int number) {
  // Writes number in base 26, lowest digit first, one letter per digit. For example 27 gives 'b'
  // (27 % 26 = 1), then 'b' (27 / 26 = 1), then 'a' and 'a', so "bbaa". Every number used below is
  // under 65536, far below 26^4 = 456976, so no two tags collide.
  std::string text;
  for (int i = 0; i < 4; ++i, number /= 26) text += char('a' + number % 26);
  return text;
}

// 65537 lookups, each with a name of its own, reached through two features
// so that neither names more lookups than it can hold.
std::string manyLookups() {
  std::string lookups, first, second;
  for (int i = 0; i <= 65536; ++i) {
    std::string name = "l" + std::to_string(i);
    lookups += "lookup " + name + " { sub glyph1 -> glyph2 ; }\n";
    (i < 32768 ? first : second) += "lookup " + name + " ; ";
  }
  return lookups + "feature one ss01 { " + first + "}\nfeature two ss02 { " + second + "}\n" +
         "script latn { feature one ; feature two ; }\n";
}

std::string manyScripts() {
  std::string scripts;
  for (int i = 0; i < 65536; ++i) scripts += "script " + tag(i) + " { }\n";
  return scripts;
}

std::string manyLanguages() {
  std::string languages;
  for (int i = 0; i < 65536; ++i) languages += " language " + tag(i) + " { }";
  return "script latn {" + languages + " }\n";
}

const std::string useL = "feature liga liga { lookup l ; }\nscript latn { feature liga ; }\n";
// The summary after the definitions were read without errors.
const std::string readCleanly = "s.ot: 0 errors, 0 warnings.\n";

// One rejected source. Its name shows up in test names and printed values, and its expected output
// lacks only the final summary, which the test adds.
struct RejectedCase {
  const char *name;
  // From line 3 on; made when the test runs, as some are large.
  std::string (*definitions)();
  std::string diagnostics;  // all but the last summary line
};

// gtest finds this through argument-dependent lookup, so failure messages show the case's name
// instead of the struct's bytes.
void PrintTo(const RejectedCase &c, std::ostream *os) { *os << c.name; }

class RejectedSources : public testing::TestWithParam<RejectedCase> {};

// Writes a TrueType font and a source whose two directive lines are followed by the case's
// definitions, and runs ligrex on it. It then expects the case's diagnostics, a summary of exactly
// one error, exit status 1 and no new file.
TEST_P(RejectedSources, ReportOneErrorAndWriteNoFont) {
  const RejectedCase &c = GetParam();
  TempDirectory directory;
  fixture::trueTypeFont(fixture::triangleGlyphs(3)).write(directory.file("in.ttf").string());
  directory.write("s.ot", "#input \"in.ttf\"\n#output \"out.ttf\"\n" + c.definitions());
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput, c.diagnostics + "s.ot: 1 errors, 0 warnings.\n");
  EXPECT_EQ(result.exitStatus, 1);
  // Comparing the whole listing fails on out.ttf or on any other file left behind.
  EXPECT_EQ(directory.entries(), (std::vector<std::string>{"in.ttf", "s.ot"}));
}

INSTANTIATE_TEST_SUITE_P(
    RepeatedTags, RejectedSources,
    testing::Values(
        RejectedCase{"Script", [] { return std::string("script latn { }\nscript cyrl { }\nscript latn { }\n"); },
                     "s.ot(l.5 c.8): error: Script \"latn\" is defined twice.\n"},
        RejectedCase{"LanguageOfOneScript",
                     [] {
                       return std::string(
                           "script latn { language DEU { } }\n"
                           "script cyrl { language DEU { } language SRB { } language DEU { } }\n");
                     },
                     "s.ot(l.4 c.58): error: Language \"DEU\" is defined twice in script \"cyrl\".\n"}),
    [](const testing::TestParamInfo<RejectedCase> &info) { return info.param.name; });

// 65535 is the largest 16-bit count, so each case goes one over, and the two ligature cases show
// that the message quotes the real count. Cases whose diagnostics begin with readCleanly get
// through reading and fail only afterwards, while the others fail during reading. Column 16 is the
// first glyph after "lookup l { sub ".
INSTANTIATE_TEST_SUITE_P(
    CountsTooLarge, RejectedSources,
    testing::Values(
        RejectedCase{"LigatureOf65536Components",
                     [] { return "lookup l { sub " + repeated("glyph1 ", 65536) + "-> glyph2 ; }\n" + useL; },
                     "s.ot(l.3 c.16): error: Too many components in one ligature: 65536; at most 65535 fit.\n"},
        RejectedCase{"LigatureOf65537Components",
                     [] { return "lookup l { sub " + repeated("glyph1 ", 65537) + "-> glyph2 ; }\n" + useL; },
                     "s.ot(l.3 c.16): error: Too many components in one ligature: 65537; at most 65535 fit.\n"},
        RejectedCase{"SequenceOf65536Glyphs",
                     [] { return "lookup l { sub glyph1 -> " + repeated("glyph2 ", 65536) + "; }\n" + useL; },
                     "s.ot(l.3 c.16): error: Too many glyphs in one sequence: 65536; at most 65535 fit.\n"},
        RejectedCase{"65536Alternates",
                     [] { return "lookup l { sub glyph1 -> [glyph1 " + repeated("glyph2 ", 65536) + "] ; }\n" + useL; },
                     "s.ot(l.3 c.16): error: Too many alternates of one glyph: 65536; at most 65535 fit.\n"},
        RejectedCase{"65536LigaturesOfOneFirstGlyph",
                     [] { return "lookup l { " + repeated("sub glyph1 glyph2 -> glyph1 ; ", 65536) + "}\n" + useL; },
                     "s.ot(l.3 c.2): error: Too many ligatures with one first glyph: 65536; at most 65535 fit.\n"},
        RejectedCase{"65536DefinitionsOfOneLookup",
                     [] { return repeated("lookup l { sub glyph1 -> glyph2 ; }\n", 65536) + useL; },
                     readCleanly +
                         "s.ot(l.3 c.2): error: Too many subtables in one lookup: 65536; at most 65535 fit.\n"},
        RejectedCase{"FeatureNamingOneLookup65536Times",
                     [] {
                       return "lookup l { sub glyph1 -> glyph2 ; }\nfeature liga liga { " +
                              repeated("lookup l ; ", 65536) + "}\nscript latn { feature liga ; }\n";
                     },
                     readCleanly +
                         "s.ot(l.4 c.2): error: Too many lookups in one feature: 65536; at most 65535 fit.\n"},
        // Reported at the 65536th lookup, and none is reported unused.
        RejectedCase{"65537Lookups", manyLookups,
                     readCleanly +
                         "s.ot(l.65538 c.2): error: Too many lookups in GSUB: 65537; at most 65535 fit.\n"},
        RejectedCase{"65536Scripts", manyScripts,
                     "s.ot(l.65538 c.2): error: Too many scripts: 65536; at most 65535 fit.\n"},
        RejectedCase{"65536LanguagesInOneScript", manyLanguages,
                     "s.ot(l.3 c.2): error: Too many languages in one script: 65536; at most 65535 fit.\n"}),
    [](const testing::TestParamInfo<RejectedCase> &info) { return info.param.name; });

}  // namespace
