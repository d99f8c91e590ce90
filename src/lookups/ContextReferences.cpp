/*
 * Gives context lookup resolution a body that changes neither the lookups nor the used flags.
 */
#include "lookups/ContextReferences.h"

void resolveContextLookups(const std::vector<util::CountedPointer<Lookup>> &, std::vector<std::uint8_t> &, int) {}
