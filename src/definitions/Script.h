#pragma once

#include <vector>

#include "definitions/LanguageSystem.h"
#include "sfnt/Tag.h"
#include "util/CountedPointer.h"

// "script tag { <default language system> language tag { ... } ... }".
class Script {
 public:
  struct Language {
    util::CountedPointer<LanguageSystem> system;
    OpenType::Tag tag;
  };

  // Parses the definition, starting at the keyword; stops at the first error.
  // A second language of one tag is reported at its tag. The default script
  // "DFLT" may have no languages: a language block there is reported at its
  // keyword, read and dropped.
  explicit Script(Preprocessor &preprocessor);
  virtual ~Script() = default;

  PreprocessorPosition position;
  PreprocessorPosition tagPosition;
  OpenType::Tag tag;
  // Empty when the script's braces hold no language-system lines of their own.
  util::CountedPointer<LanguageSystem> defaultLanguageSystem;
  // In source order; the tables list them by tag.
  std::vector<Language> languages;
};

// Reports, once for the source, what the ScriptLists of GSUB and GPOS cannot
// hold: a second script of one tag (at its tag), more scripts than
// ScriptCount holds (at the first one past it) and more languages in one
// script than LangSysCount holds (at the script).
void checkScripts(const std::vector<util::CountedPointer<Script>> &scripts, Diagnostics &diagnostics);
