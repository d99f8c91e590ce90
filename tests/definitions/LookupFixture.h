#pragma once

#include <string>
#include <vector>

#include "definitions/Lookup.h"
#include "definitions/LookupCompilation.h"
#include "glyphsets/GlyphSetFixture.h"
#include "serializer/BlockTree.h"

// ".notdef", then "g1" to "g40": every glyph's id is the number in its name.
inline std::vector<std::string> numberedGlyphs() {
  std::vector<std::string> names{".notdef"};
  for (int id = 1; id <= 40; ++id) names.push_back("g" + std::to_string(id));
  return names;
}

// The LookupType number of the lookup, 0 before its first rule.
inline int typeNumber(const Lookup &lookup) { return lookup.type ? lookupTypeNumber(*lookup.type) : 0; }

struct CompiledLookup {
  util::CountedPointer<Lookup> lookup;
  std::string subtables;  // each as a block tree, separated by " | "
  std::string diagnostics;
  util::String next;  // the token after the lookup
  LookupCompilation compilation;
};

// The group definitions at the start of the source, then one lookup
// definition, over the numbered glyphs.
inline CompiledLookup compileLookup(const std::string &source) {
  GlyphSetFixture fixture(source, numberedGlyphs());
  fixture.defineGroups();
  CompiledLookup compiled;
  compiled.lookup = parseLookup(fixture.preprocessor(), fixture.font, fixture.groups, compiled.compilation);
  for (const auto &subtable : compiled.lookup->subtables)
    compiled.subtables += (compiled.subtables.empty() ? "" : " | ") + blockTree(*subtable);
  compiled.diagnostics = fixture.diagnostics();
  compiled.next = fixture.preprocessor().peek(0);
  return compiled;
}
