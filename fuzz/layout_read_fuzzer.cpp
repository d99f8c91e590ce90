// Reads the input's bytes as a GSUB, a GPOS and a GDEF table, as the readers
// of the layout tables do with the tables of a font.

#include <cstddef>
#include <cstdint>

#include "assembly/GdefTable.h"
#include "assembly/LayoutTable.h"
#include "sfnt/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // A table of the font file format is shorter than 4 GiB.
  if (size > 0xFFFF0000u) return 0;
  auto table = util::makeCounted<OpenType::Block>(data, std::uint32_t(size));
  for (LayoutTable which : {LayoutTable::GSUB, LayoutTable::GPOS}) {
    try {
      readLayoutTable(table, which);
    } catch (const OpenType::Exception &) {
    }
  }
  try {
    readGdefTable(table);
  } catch (const OpenType::Exception &) {
  }
  return 0;
}
