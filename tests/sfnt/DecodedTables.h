#pragma once

#include "sfnt/FontFile.h"
#include "sfnt/HeadTable.h"
#include "sfnt/HheaTable.h"
#include "sfnt/HmtxTable.h"
#include "sfnt/LocaTable.h"
#include "sfnt/MaxpTable.h"
#include "sfnt/PostTable.h"

namespace fixture {

// Decodes head, maxp, hhea, hmtx, loca and post in the order the font model
// does and puts each in place of its raw table.
inline void decodeTables(OpenType::FontFile &font) {
  using util::makeCounted;
  auto raw = [&](OpenType::Tag tag) { return font.getTable(tag, true)->data(); };
  auto head = makeCounted<OpenType::HeadTable>(&font, raw("head"));
  font.replaceTable(head, true);
  auto maxp = makeCounted<OpenType::MaxpTable>(&font, raw("maxp"));
  font.replaceTable(maxp, true);
  auto hhea = makeCounted<OpenType::HheaTable>(&font, raw("hhea"));
  font.replaceTable(hhea, true);
  font.replaceTable(makeCounted<OpenType::HmtxTable>(&font, maxp, hhea, raw("hmtx")), true);
  font.replaceTable(makeCounted<OpenType::LocaTable>(&font, maxp, head, raw("loca")), true);
  font.replaceTable(makeCounted<OpenType::PostTable>(&font, raw("post")), true);
}

}  // namespace fixture
