#pragma once

#include <cstdint>
#include <span>

#include "serializer/TableBlock.h"
#include "util/CountedPointer.h"

// A ClassDef table from the class of every glyph, indexed by glyph id; 0 is
// no class. Format 2 unless Format 1 is strictly smaller.
util::CountedPointer<TableBlock> writeClassDef(std::span<const std::uint16_t> classes);
