#pragma once

#include <cstdint>
#include <vector>

#include "definitions/Lookup.h"
#include "definitions/LookupCompilation.h"
#include "util/CountedPointer.h"

// Completes the context subtables of one table with the LookupList indices
// of the lookups they name, in the table's final LookupList (lookups), and
// marks the lookups so referenced used. Every lookup of the name gets a
// record; a name that matches none is reported at its reference.
void resolveContextLookups(LookupCompilation &compilation, const std::vector<util::CountedPointer<Lookup>> &lookups,
                           std::vector<std::uint8_t> &lookupUsed, LayoutTable table, Diagnostics &diagnostics);
