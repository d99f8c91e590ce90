// Every form of script and language system the language allows, compiled
// into a fixture font: ots-sanitize, which browsers run over web fonts, must
// accept the ScriptLists of both GSUB and GPOS.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/DejaVuCompile.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"

namespace {

struct ScriptCase {
  const char *name;
  const char *scripts;  // script definitions besides cyrl, which names both features
};

void PrintTo(const ScriptCase &c, std::ostream *os) { *os << c.name; }

class ScriptListSanitize : public testing::TestWithParam<ScriptCase> {};

// subs has a lookup in GSUB only and kern in GPOS only, so that each table
// also has language systems whose features are all in the other table.
TEST_P(ScriptListSanitize, IsAcceptedByOts) {
  const ScriptCase &c = GetParam();
  TempDirectory directory;
  fixture::sanitizableFont(fixture::triangleGlyphs(4)).write(directory.file("in.ttf").string());
  directory.write("s.ot", std::string("#input \"in.ttf\"\n#output \"out.ttf\"\n"
                                      "lookup swap { sub glyph1 -> glyph2 ; }\n"
                                      "lookup widen { pos glyph1 -> ,,10 ; }\n"
                                      "feature subs subs { lookup swap ; }\n"
                                      "feature kern kern { lookup widen ; }\n"
                                      "script cyrl { feature subs ; feature kern ; }\n") +
                              c.scripts + "\n");
  compileWrittenSourceCleanly(directory);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptListSanitize,
    testing::Values(
        ScriptCase{"OnlyTheScriptThatNamesTheFeatures", ""},
        ScriptCase{"DefaultScriptWithoutFeatures", "script DFLT { }"},
        ScriptCase{"DefaultScriptWithFeatures", "script DFLT { feature kern ; feature subs ; }"},
        ScriptCase{"DefaultScriptWithARequiredFeature", "script DFLT { required feature subs ; feature kern ; }"},
        ScriptCase{"DefaultScriptWithARequiredFeatureOnly", "script DFLT { required feature kern ; }"},
        ScriptCase{"EmptyScript", "script latn { }"},
        ScriptCase{"ScriptWithFeatures", "script latn { feature subs ; }"},
        ScriptCase{"ScriptWithARequiredFeature", "script latn { required feature subs ; feature kern ; }"},
        ScriptCase{"EmptyLanguageOnly", "script latn { language TRK { } }"},
        ScriptCase{"LanguageWithFeaturesOnly", "script latn { language TRK { feature kern ; } }"},
        ScriptCase{"LanguageWithARequiredFeatureOnly", "script latn { language TRK { required feature subs ; } }"},
        ScriptCase{"FeaturesAndLanguagesOfEveryKind",
                   "script latn { feature kern ;\n"
                   "  language TRK { }\n"
                   "  language DEU { required feature kern ; feature subs ; }\n"
                   "  language ROM { feature subs ; } }"},
        ScriptCase{"RequiredFeatureAndAnEmptyLanguage", "script latn { required feature kern ; language TRK { } }"},
        ScriptCase{"EveryScriptAtOnce",
                   "script DFLT { }\nscript latn { }\nscript grek { language ELL { } }\n"
                   "script arab { required feature subs ; language URD { feature kern ; } }"}),
    [](const testing::TestParamInfo<ScriptCase> &info) { return info.param.name; });

}  // namespace
