// Reads the input's bytes as a GSUB, a GPOS and a GDEF table, as the readers
// of the layout tables do with the tables of a font, and writes what they
// read as a source, as the import does.

#include <cstddef>
#include <cstdint>
#include <string>

#include "assembly/GdefTable.h"
#include "assembly/LayoutTable.h"
#include "import/LayoutSource.h"
#include "sfnt/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // A table of the font file format is shorter than 4 GiB.
  if (size > 0xFFFF0000u) return 0;
  auto table = util::makeCounted<OpenType::Block>(data, std::uint32_t(size));
  ImportedLayout layout;
  // Glyph names of every kind the import meets: usable ones, a repeated
  // one, one the language cannot write and a keyword.
  for (int glyph = 0; glyph < 300; ++glyph) layout.glyphNames.push_back("g" + std::to_string(glyph));
  layout.glyphNames[7] = "g6";
  layout.glyphNames[8] = "g-8";
  layout.glyphNames[9] = "mark";
  layout.inputName = "in.ttf";
  layout.outputName = "in-ligrex.ttf";
  layout.pointAt = [](std::uint16_t glyph, std::int16_t x, std::int16_t) -> std::optional<std::uint16_t> {
    if (glyph % 2) return std::nullopt;
    return std::uint16_t(x & 3);
  };
  layout.pointCount = [](std::uint16_t glyph) -> std::size_t { return glyph % 3 ? 0 : 10; };
  try {
    layout.gsub = readLayoutTable(table, LayoutTable::GSUB);
  } catch (const OpenType::Exception &) {
  }
  try {
    layout.gpos = readLayoutTable(table, LayoutTable::GPOS);
  } catch (const OpenType::Exception &) {
  }
  try {
    layout.gdef = readGdefTable(table);
  } catch (const OpenType::Exception &) {
  }
  LeftOut leftOut;
  writeLayoutSource(layout, leftOut);
  return 0;
}
