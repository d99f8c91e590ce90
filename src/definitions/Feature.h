#pragma once

#include <cstdint>
#include <vector>

#include "sfnt/Tag.h"
#include "source/Preprocessor.h"
#include "util/String.h"

// "feature name tag { lookup name ; ... }": a feature tag and the lookups it
// applies, by name. Names are resolved when the tables are assembled.
class Feature {
 public:
  // Parses the definition, starting at the keyword; stops at the first error.
  explicit Feature(Preprocessor &preprocessor);
  virtual ~Feature() = default;

  PreprocessorPosition position;
  util::String name;
  OpenType::Tag tag;
  std::vector<util::String> lookupNames;
  // One per lookup name: set when the name matched a lookup of either table.
  std::vector<std::uint8_t> lookupFound;
};
