// Reads the input as a glyph count, its first two bytes, and a 'CFF ' table,
// the rest, and names the glyphs as the font reader does with the table of
// a font of that many glyphs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "font/CffGlyphNames.h"
#include "sfnt/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // A table of the font file format is shorter than 4 GiB.
  if (size < 2 || size - 2 > 0xFFFF0000u) return 0;
  std::uint16_t glyphCount = std::uint16_t(data[0] << 8 | data[1]);
  auto table = util::makeCounted<OpenType::Block>(data + 2, std::uint32_t(size - 2));
  try {
    OpenType::CffGlyphNames read = OpenType::readCffGlyphNames(table, glyphCount);
    // A table that is read names every glyph.
    if (read.names.size() != glyphCount) std::abort();
  } catch (const OpenType::Exception &) {
  }
  return 0;
}
