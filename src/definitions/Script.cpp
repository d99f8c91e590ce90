/*
 * Parses one script block into its tag, an optional default language system and tagged language
 * systems, and checks a whole list of scripts against what the ScriptList can hold. The
 * constructor reads tokens in order and returns at the first structural error, keeping what it has
 * read so far. checkScripts runs over the finished list, after every Script is built.
 */
#include "definitions/Script.h"

#include <ostream>
#include <unordered_set>

#include "serializer/CountField.h"
#include "source/ParserPrimitives.h"

// The position is taken before the keyword is skipped, so reports about the script as a whole
// point at its keyword.
Script::Script(Preprocessor &preprocessor) : position(preprocessor.position()) {
  preprocessor.skip(1);
  tagPosition = preprocessor.position();
  tag = expectTag(preprocessor);
  if (!expectSymbol(preprocessor, "{")) return;
  util::String first = preprocessor.peek(0);
  // Only a body that opens with "feature" or "required" gets a default language system; otherwise
  // the pointer stays empty.
  if (first == "feature" || first == "required")
    defaultLanguageSystem = util::makeCounted<LanguageSystem>(preprocessor);
  // Holds the language tags of this script, for duplicate reports; dropped "DFLT" languages never
  // enter it.
  std::unordered_set<std::uint32_t> languageTags;
  for (;;) {
    // Peeked first, so that the position is the word's own.
    util::String word = preprocessor.peek(0);
    PreprocessorPosition wordPosition = preprocessor.position();
    preprocessor.skip(1);
    if (word == "}") return;
    if (word != "language") {
      preprocessor.report(wordPosition) << "\"language\" expected instead of \"" << word << "\"." << std::endl;
      return;
    }
    // The default script has its default language system only; a language
    // block is read and dropped.
    bool dropped = tag == OpenType::Tag("DFLT");
    if (dropped)
      preprocessor.report(wordPosition) << "Script \"" << tag.text() << "\" may have no languages." << std::endl;
    PreprocessorPosition languagePosition = preprocessor.position();
    OpenType::Tag languageTag = expectTag(preprocessor);
    // A tag of 0 comes after a reported error.
    if (!dropped && languageTag.value() != 0 && !languageTags.insert(languageTag.value()).second)
      preprocessor.report(languagePosition) << "Language \"" << languageTag.text() << "\" is defined twice in script \""
                                            << tag.text() << "\"." << std::endl;
    if (!expectSymbol(preprocessor, "{")) return;
    // A dropped block is still parsed, so reading resumes after its "}" and any errors inside it
    // are reported.
    auto system = util::makeCounted<LanguageSystem>(preprocessor);
    if (!dropped) languages.push_back({system, languageTag});
    if (!expectSymbol(preprocessor, "}")) return;
  }
}

void checkScripts(const std::vector<util::CountedPointer<Script>> &scripts, Diagnostics &diagnostics) {
  std::unordered_set<std::uint32_t> tags;
  for (const auto &script : scripts) {
    // A tag of 0 comes after a reported error.
    if (script->tag.value() != 0 && !tags.insert(script->tag.value()).second)
      diagnostics.report(script->tagPosition) << "Script \"" << script->tag.text() << "\" is defined twice."
                                              << std::endl;
  }
  // The guard makes sure the index exists: scripts[maximumCount] is the first script past the
  // limit, where the report belongs.
  if (scripts.size() > maximumCount)
    countFits(scripts.size(), "scripts", diagnostics, scripts[maximumCount]->position);
  for (const auto &script : scripts)
    countFits(script->languages.size(), "languages in one script", diagnostics, script->position);
}
