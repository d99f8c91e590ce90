// Scripts and languages written out of tag order, compiled over DejaVu Sans:
// shaping engines that search the records by bisection must find every one.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"

namespace {

// Every language system has a required feature that turns "a" into a letter
// of its own; TRK also names its ligatures twice.
const char *const unsortedScripts =
    "lookup toL { sub a -> L ; }\n"
    "lookup toT { sub a -> T ; }\n"
    "lookup toD { sub a -> D ; }\n"
    "lookup toG { sub a -> G ; }\n"
    "lookup toC { sub a -> C ; }\n"
    "lookup ligatures { sub f i -> fi ; }\n"
    "feature latin ss01 { lookup toL ; }\n"
    "feature turkish ss02 { lookup toT ; }\n"
    "feature german ss03 { lookup toD ; }\n"
    "feature greek ss04 { lookup toG ; }\n"
    "feature cyrillic ss05 { lookup toC ; }\n"
    "feature ligatures liga { lookup ligatures ; }\n"
    "script latn { required feature latin ;\n"
    "  language TRK { required feature turkish ; feature ligatures ; feature ligatures ; }\n"
    "  language DEU { required feature german ; } }\n"
    "script grek { required feature greek ; }\n"
    "script cyrl { required feature cyrillic ; }\n";

TEST(ScriptOrder, EveryScriptAndLanguageWrittenOutOfOrderIsFoundByTheShaper) {
  LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  TempDirectory directory;
  directory.write("s.ot", std::string("#input \"") + realfonts::dejaVuSans + "\"\n#output \"out.ttf\"\n" +
                              unsortedScripts);
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  EXPECT_EQ(result.standardOutput, "s.ot: 0 errors, 0 warnings.\ns.ot: 0 errors, 0 warnings.\nWrote out.ttf.\n");
  ASSERT_EQ(result.exitStatus, 0);

  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", "out.ttf"});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;

  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  struct Case {
    const char *options;  // for hb-shape, separated by spaces
    const char *glyphs;   // hb-shape's output for "afi" without positions
  } cases[] = {
      {"--script=latn", "[L=0|f=1|i=2]"},
      {"--script=latn --language=tr", "[T=0|fi=1]"},
      {"--script=latn --language=de", "[D=0|f=1|i=2]"},
      {"--script=latn --language=fr", "[L=0|f=1|i=2]"},
      {"--script=grek", "[G=0|f=1|i=2]"},
      {"--script=cyrl", "[C=0|f=1|i=2]"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> command{"hb-shape", "--no-positions"};
    std::istringstream options(c.options);
    for (std::string option; options >> option;) command.push_back(option);
    command.insert(command.end(), {"out.ttf", "afi"});
    ProcessResult shaped = runProcess(directory.path(), command);
    EXPECT_EQ(shaped.standardOutput, std::string(c.glyphs) + "\n") << c.options << "\n" << shaped.standardError;
  }
}

}  // namespace
