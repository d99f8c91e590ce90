/*
 * Parses a script definition into its tag, an optional default language system and tagged language
 * systems, stopping at the first error and keeping what was parsed.
 */
#include "layout/Script.h"

#include <ostream>

#include "source/ParserPrimitives.h"

Script::Script(Preprocessor &preprocessor) : position(preprocessor.position()) {
  // Skips the keyword.
  preprocessor.skip(1);
  tag = expectTag(preprocessor);
  if (!expectSymbol(preprocessor, "{")) return;
  util::String first = preprocessor.peek(0);
  // Lines directly inside the braces, recognised by their first word, form the default language
  // system.
  if (first == "feature" || first == "required")
    defaultLanguageSystem = util::makeCounted<LanguageSystem>(preprocessor);
  for (;;) {
    PreprocessorPosition wordPosition = preprocessor.position();
    util::String word = preprocessor.next();
    if (word == "}") return;
    if (word != "language") {
      preprocessor.report(wordPosition) << "\"language\" expected instead of \"" << word << "\"." << std::endl;
      return;
    }
    OpenType::Tag languageTag = expectTag(preprocessor);
    if (!expectSymbol(preprocessor, "{")) return;
    languages.push_back({util::makeCounted<LanguageSystem>(preprocessor), languageTag});
    // A language whose closing brace is missing is already kept.
    if (!expectSymbol(preprocessor, "}")) return;
  }
}
