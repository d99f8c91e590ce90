#pragma once

#include <cstdint>
#include <vector>

#include "lookups/Lookup.h"
#include "util/CountedPointer.h"

// Completes the nested lookup records of the context subtables compiled for
// one table kind with indices into that table's LookupList, and marks the
// referenced lookups used. Context bodies are not compiled yet, so there is
// nothing to complete.
void resolveContextLookups(const std::vector<util::CountedPointer<Lookup>> &lookups,
                           std::vector<std::uint8_t> &lookupUsed, int tableKind);
