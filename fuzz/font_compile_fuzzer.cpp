// Compiles a fixed source with rules of every kind against a font made of
// the input's bytes. The source names glyphs of the seed fonts, and ties
// anchors to contour points, so that the glyphs are decoded, changed and
// written again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzWorkspace.h"
#include "driver/Compiler.h"

namespace {

const char *const rules = R"(
group @marks [glyph3 glyph4] mark ;
group @letters [glyph1 glyph2 glyph5] ;
lookup single { sub glyph1 -> glyph2 ; sub glyph5 -> glyph1 ; }
lookup multiple { sub glyph2 -> glyph1 glyph1 ; }
lookup alternate { sub glyph1 -> [glyph2 glyph5] ; }
lookup ligature { sub glyph1 glyph2 -> glyph5 ; sub glyph1 glyph1 glyph1 -> glyph2 ; }
lookup kerning { pos @letters @letters -> ,,-20 ; pos glyph1 -> 5,6,7,8 ; }
lookup chained { context (glyph5) glyph1 [glyph2 glyph5] (glyph1) ; sub 0 single ; sub 1 ligature ; }
lookup chainedKerning { context glyph1 glyph2 ; pos 0 kerning ; }
lookup marks { mark @marks <: 10, 20> ; base @letters @marks <: 300, 700> ; }
lookup ligatureMarks { mark glyph3 <0, 0> ; base glyph5 glyph3 <: 100, 100> <: 400, 100> ; }
lookup markMarks { mark glyph3 <: 0, 0> ; base mark glyph4 glyph3 <0, 500> ; }
feature liga liga { lookup single ; lookup multiple ; lookup alternate ; lookup ligature ; lookup chained ; }
feature kern kern { lookup kerning ; lookup chainedKerning ; }
feature mark mark { lookup marks ; lookup ligatureMarks ; }
feature mkmk mkmk { lookup markMarks ; }
script latn { feature liga ; feature kern ; feature mark ; feature mkmk ; }
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzWorkspace &files = workspace();
  static const std::string path = [&] {
    files.write("source.ot", "#input \"" + files.file("in.ttf") + "\"\n#output \"" + files.file("out.ttf") +
                                 "\"\n" + rules);
    return files.file("source.ot");
  }();
  files.write("in.ttf", data, size);
  const char *arguments[] = {"Ligrex", path.c_str()};
  runCompiler(2, arguments);
  files.remove("out.ttf");
  return 0;
}
