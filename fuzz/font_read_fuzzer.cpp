// Reads a font made of the input's bytes, decodes every glyph (names every
// glyph of CFF outlines) and writes the font again, as the compiler does
// when a source changes glyphs.

#include <cstddef>
#include <cstdint>

#include "FuzzWorkspace.h"
#include "font/Font.h"
#include "sfnt/Exception.h"
#include "util/OverflowException.h"

namespace {

class QuietFont : public OpenType::Font {
 public:
  void warning(util::CountedPointer<OpenType::Exception>) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzWorkspace &files = workspace();
  files.write("in.ttf", data, size);
  try {
    QuietFont font;
    font.readFile(files.file("in.ttf").c_str());
    for (std::uint32_t id = 0; id < font.glyphCount(); ++id) {
      if (font.hasCffOutlines())
        font.glyphName(OpenType::GlyphId(id));
      else
        font.glyph(OpenType::GlyphId(id));
    }
    font.writeFile(files.file("out.ttf").c_str());
  } catch (const OpenType::Exception &) {
  } catch (const util::overflow_exception &) {
  }
  files.remove("out.ttf");
  return 0;
}
