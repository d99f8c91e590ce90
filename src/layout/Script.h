#pragma once

#include <vector>

#include "layout/LanguageSystem.h"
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
  explicit Script(Preprocessor &preprocessor);
  virtual ~Script() = default;

  PreprocessorPosition position;
  OpenType::Tag tag;
  // Empty when the script's braces hold no language-system lines of their own.
  util::CountedPointer<LanguageSystem> defaultLanguageSystem;
  std::vector<Language> languages;
};
