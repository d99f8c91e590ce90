#pragma once

#include <cstdint>
#include <vector>

#include "lookups/Context.h"
#include "source/Preprocessor.h"
#include "util/String.h"

// A lookup applied by a context rule: by name, at an index of the input
// sequence.
struct NestedLookupReference {
  PreprocessorPosition position;
  std::uint16_t sequenceIndex;
  util::String lookupName;
};

// A compiled context subtable whose nested lookups are found once all
// lookups are known, when the table of its kind is assembled.
struct ContextRecord {
  int kind;  // of the context lookup: substitution or positioning
  ContextSubtable subtable;
  std::vector<NestedLookupReference> references;
};

// What compiling the lookups of a source gathers across lookups and
// completes after the last definition.
struct LookupCompilation {
  std::vector<ContextRecord> contextRecords;
};
