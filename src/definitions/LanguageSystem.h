#pragma once

#include <vector>

#include "source/Preprocessor.h"
#include "util/String.h"

// "feature name ;" and "required feature name ;" lines: the features of a
// script's default language system or of one language.
class LanguageSystem {
 public:
  // Parses the lines from the next token on; the first other token ends them
  // and is left unread.
  explicit LanguageSystem(Preprocessor &preprocessor);
  virtual ~LanguageSystem() = default;

  PreprocessorPosition position;
  std::vector<util::String> featureNames;
  // Empty when there is none.
  util::String requiredFeatureName;
};
