#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// A ClassDef table from the class of every glyph, indexed by glyph id; 0 is
// no class. Format 2 unless Format 1 is strictly smaller.
util::CountedPointer<TableBlock> writeClassDef(std::span<const std::uint16_t> classes);

// The bytes writeClassDef writes for the classes.
std::size_t classDefSize(std::span<const std::uint16_t> classes);

// A glyph and the class a ClassDef gives it.
struct ClassedGlyph {
  std::uint16_t glyph;
  std::uint16_t glyphClass;
};

// The glyphs the ClassDef table the reader stands at gives a class other
// than 0, in ascending glyph order, each once: where ranges overlap, the
// first that names a glyph gives its class.
std::vector<ClassedGlyph> readClassDef(OpenType::BlockReader classDef);
