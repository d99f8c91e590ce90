/*
 * Parses feature and script definitions from a source fixture and checks three results of each
 * parse: a compact text form of what was built, the token left unread and the diagnostics
 * reported. The describe overloads flatten a Feature, a LanguageSystem and a Script into that
 * text, with tags shown through quoted. The parameterized test picks the Feature parser when the
 * first token is "feature" and the Script parser otherwise. The cases cover well-formed
 * definitions and recovery after errors: replaced names and tags, dropped or kept duplicates, and
 * the token at which parsing stops.
 */
#include <gtest/gtest.h>

#include "definitions/Feature.h"
#include "definitions/Script.h"
#include "source/SourceFixture.h"

namespace {

// "'liga'", or "none" for the tag 0 given after an error.
std::string quoted(OpenType::Tag tag) {
  if (tag.value() == 0) return "none";
  std::string text = "'";
  // All four bytes are printed as they are, so a short tag padded with a space shows it, as "ss1"
  // gives 'ss1 '.
  for (unsigned i = 0; i < 4; ++i) text += char(tag.byte(i));
  return text + "'";
}

std::string describe(const Feature &feature) {
  // Each lookup name is added with a leading space, so a feature without lookups ends at the
  // colon, as "smcp 'smcp':".
  std::string text = feature.name.toStdString() + " " + quoted(feature.tag) + ":";
  for (const util::String &name : feature.lookupNames) text += " " + name.toStdString();
  return text;
}

// "(required r; a b)", "(a b)" or "()".
std::string describe(const LanguageSystem &system) {
  std::string text = "(";
  // The required feature comes first, and only when its name is not empty.
  if (!system.requiredFeatureName.empty()) text += "required " + system.requiredFeatureName.toStdString() + ";";
  // A name gets a leading space only once text holds more than the "(", so the first name gets
  // none while one after the required part does, as "(required locl; liga)".
  for (const util::String &name : system.featureNames) text += (text.size() > 1 ? " " : "") + name.toStdString();
  return text + ")";
}

std::string describe(const Script &script) {
  std::string text = quoted(script.tag);
  // The default system is printed only when present, with no space before its parentheses, as "
  // default(kern)".
  if (script.defaultLanguageSystem) text += " default" + describe(*script.defaultLanguageSystem);
  // Languages are printed in the order the script stores them, each tag directly followed by its
  // system, as "'TRK '(liga)".
  for (const Script::Language &language : script.languages) text += " " + quoted(language.tag) + describe(*language.system);
  return text;
}

struct DefinitionCase {
  const char *name;
  const char *source;
  // The text the describe overloads are expected to build from the parsed definition.
  const char *parsed;
  const char *next;  // the token left for the top-level loop
  // The messages the fixture collected, each ending in a newline, in the order reported; empty
  // when there are none.
  const char *diagnostics;
};

// Makes gtest print only the case name when it shows a failing parameter.
void PrintTo(const DefinitionCase &c, std::ostream *os) { *os << c.name; }

class Definitions : public testing::TestWithParam<DefinitionCase> {};

TEST_P(Definitions, ParseWithTheirMessages) {
  const DefinitionCase &c = GetParam();
  SourceFixture source(c.source);
  Preprocessor &preprocessor = source.preprocessor;
  // peek(0) looks at the first token without consuming it, so the chosen constructor still reads
  // the definition from its keyword.
  std::string parsed = preprocessor.peek(0) == "feature" ? describe(Feature(preprocessor))
                                                         : describe(Script(preprocessor));
  EXPECT_EQ(parsed, c.parsed);
  // The constructors consume tokens from the same preprocessor, so this token shows where parsing
  // stopped; at end of input it is the empty string.
  EXPECT_EQ(preprocessor.peek(0), util::String(c.next));
  EXPECT_EQ(source.diagnostics(), c.diagnostics);
}

// When "{" or "lookup" is missing, the reported word is consumed, so the token left is the one
// after it, as "a" after "lookup a".
INSTANTIATE_TEST_SUITE_P(
    Features, Definitions,
    testing::Values(
        DefinitionCase{"LookupNamesKeepTheirOrderAndRepeats", "feature liga liga { lookup a ; lookup b ; lookup a ; }",
                       "liga 'liga': a b a", "", ""},
        DefinitionCase{"NoLookups", "feature smcp smcp { } x", "smcp 'smcp':", "x", ""},
        DefinitionCase{"ShortTagIsPadded", "feature s ss1 { lookup a ; }", "s 'ss1 ': a", "", ""},
        DefinitionCase{"MissingSemicolonKeepsTheName", "feature liga liga { lookup a } x", "liga 'liga': a", "x",
                       "file.ot(l.1 c.30): error: \";\" expected before \"}\".\n"},
        DefinitionCase{"BadNameAndTagAreReplaced", "feature 5 abcde { lookup a ; }", "<Unknown> none: a", "",
                       "file.ot(l.1 c.9): error: Identifier expected instead of \"5\".\n"
                       "file.ot(l.1 c.11): error: OpenType tag expected instead of \"abcde\".\n"},
        DefinitionCase{"MissingBraceEndsTheDefinition", "feature liga liga lookup a ;", "liga 'liga':", "a",
                       "file.ot(l.1 c.19): error: \"{\" expected instead of \"lookup\".\n"},
        DefinitionCase{"OtherWordInsteadOfLookup", "feature liga liga { sub a ; }", "liga 'liga':", "a",
                       "file.ot(l.1 c.22): error: \"lookup\" expected instead of \"sub\".\n"}),
    [](const testing::TestParamInfo<DefinitionCase> &info) { return info.param.name; });

// A language tag given twice is reported but both languages are kept in order. Tags that fail to
// parse become none and are not reported as a second language.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Definitions,
    testing::Values(
        DefinitionCase{"DefaultAndLanguageSystems",
                       "script latn { feature liga ; language TRK { required feature locl ; feature liga ; } }",
                       "'latn' default(liga) 'TRK '(required locl; liga)", "", ""},
        DefinitionCase{"NoLanguageSystems", "script latn { } x", "'latn'", "x", ""},
        DefinitionCase{"LanguagesInSourceOrderAndEmptyBodies",
                       "script latn { language TRK { feature liga ; } language DEU { } }",
                       "'latn' 'TRK '(liga) 'DEU '()", "", ""},
        DefinitionCase{"OtherWordInsteadOfLanguage", "script latn { language TRK { } foo } x", "'latn' 'TRK '()", "}",
                       "file.ot(l.1 c.33): error: \"language\" expected instead of \"foo\".\n"},
        DefinitionCase{"SecondRequiredFeatureIsDropped",
                       "script latn { required feature a ; feature b ; required feature c ; }",
                       "'latn' default(required a; b)", "",
                       "file.ot(l.1 c.16): error: There may be only one required feature per language.\n"},
        DefinitionCase{"RequiredWithoutFeature", "script latn { required liga ; } x", "'latn' default()", "}",
                       "file.ot(l.1 c.24): error: \"feature\" expected instead of \"liga\".\n"
                       "file.ot(l.1 c.30): error: \"language\" expected instead of \";\".\n"},
        DefinitionCase{"LanguageWithoutBraces", "script latn { language TRK feature liga ; }", "'latn'", "liga",
                       "file.ot(l.1 c.28): error: \"{\" expected instead of \"feature\".\n"},
        DefinitionCase{"EndOfInputInALanguage", "script latn { language TRK { feature liga ;", "'latn' 'TRK '(liga)",
                       "", "file.ot(l.1 c.44): error: \"}\" expected instead of \"\".\n"},
        DefinitionCase{"SecondLanguageOfATagIsReportedAtItsTag",
                       "script latn { language DEU { } language TRK { } language DEU { feature liga ; } }",
                       "'latn' 'DEU '() 'TRK '() 'DEU '(liga)", "",
                       "file.ot(l.1 c.58): error: Language \"DEU\" is defined twice in script \"latn\".\n"},
        DefinitionCase{"BadLanguageTagsAreNoSecondLanguage", "script latn { language DEUTSCH { } language Latin { } }",
                       "'latn' none() none()", "",
                       "file.ot(l.1 c.24): error: OpenType tag expected instead of \"DEUTSCH\".\n"
                       "file.ot(l.1 c.45): error: OpenType tag expected instead of \"Latin\".\n"},
        DefinitionCase{"BadScriptTag", "script latin { }", "none", "",
                       "file.ot(l.1 c.8): error: OpenType tag expected instead of \"latin\".\n"},
        // Each language of the default script is reported at its keyword
        // and dropped; a second one of a tag is no second report.
        DefinitionCase{"DefaultScriptWithLanguages",
                       "script DFLT { feature kern ; language TRK { feature liga ; } language TRK { } } x",
                       "'DFLT' default(kern)", "x",
                       "file.ot(l.1 c.31): error: Script \"DFLT\" may have no languages.\n"
                       "file.ot(l.1 c.63): error: Script \"DFLT\" may have no languages.\n"},
        DefinitionCase{"DefaultScriptWithALanguageOnly", "script DFLT { language dflt { } }", "'DFLT'", "",
                       "file.ot(l.1 c.16): error: Script \"DFLT\" may have no languages.\n"},
        DefinitionCase{"OnlyTheScriptTagDFLTIsTheDefaultScript", "script dflt { language DFLT { } }",
                       "'dflt' 'DFLT'()", "", ""}),
    [](const testing::TestParamInfo<DefinitionCase> &info) { return info.param.name; });

}  // namespace
