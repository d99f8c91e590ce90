#include "lookups/AnchorPoints.h"

void resolveAnchorPoints(LookupCompilation &, OpenType::Font &, Preprocessor &) {}
