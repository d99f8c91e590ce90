#include "driver/Importer.h"

#include <filesystem>
#include <iostream>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/CompilerFont.h"
#include "font/Glyph.h"
#include "font/GlyphNames.h"
#include "import/LayoutSource.h"
#include "sfnt/AtomicFile.h"
#include "sfnt/Exception.h"
#include "util/OneLine.h"
#include "util/OverflowException.h"

namespace {

// The font the source writes: beside the font read, with "-ligrex" before
// its extension, so that compiling the source leaves the font as it is.
std::string outputNameFor(const std::string &fontName) {
  std::filesystem::path path(fontName);
  std::filesystem::path output = path;
  output.replace_filename(path.stem().string() + "-ligrex" + path.extension().string());
  return output.string();
}

// A directive holds its value between double quotes, with no escapes; a
// backslash continues it on the next line.
bool fitsDirective(const std::string &value) {
  return value.find_first_of("\"\\\n\r") == std::string::npos;
}

bool sameFile(const std::string &a, const std::string &b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

void printError(const std::string &message) {
  util::OneLineStream line(std::cerr);
  line << "Error: " << message << std::endl;
}

}  // namespace

int runImport(const std::string &fontName, const std::optional<std::string> &sourceName) {
  try {
    if (!fitsDirective(fontName)) {
      printError("The font name \"" + fontName +
                 "\" holds a double quote, a backslash or a line break, which a directive cannot hold.");
      return -1;
    }
    if (sourceName && sameFile(fontName, *sourceName)) {
      printError("The source \"" + *sourceName + "\" would overwrite the font.");
      return -1;
    }
    // Standard output may be the source.
    CompilerFont font(std::cerr);
    font.readFile(util::String(fontName));
    ImportedLayout layout;
    layout.inputName = fontName;
    layout.outputName = outputNameFor(fontName);
    std::uint16_t glyphCount = font.glyphCount();
    // The names the compiler finds the glyphs by, read without decoding the
    // glyphs: those of the charset of CFF outlines, already read, or post's.
    std::vector<std::string_view> names;
    names.reserve(glyphCount);
    {
      OpenType::FontContextGuard context(font);
      std::vector<std::pair<OpenType::GlyphId, util::String>> madeUp;
      if (font.hasCffOutlines()) {
        for (std::uint16_t glyph = 0; glyph < glyphCount; ++glyph) names.push_back(font.glyphName(glyph));
      } else {
        auto post = font.postTable(true);
        for (std::uint16_t glyph = 0; glyph < glyphCount; ++glyph) names.push_back(post->nameView(glyph));
        // Keeps the names made up, which names views, until they are copied.
        madeUp = OpenType::nameUnnamedGlyphs(font, *post, names);
      }
      layout.glyphNames.assign(names.begin(), names.end());
      if (auto table = font.getTable("GSUB", false)) layout.gsub = readLayoutTable(table->data(), LayoutTable::GSUB);
      if (auto table = font.getTable("GPOS", false)) layout.gpos = readLayoutTable(table->data(), LayoutTable::GPOS);
      if (auto table = font.getTable("GDEF", false)) layout.gdef = readGdefTable(table->data());
    }

    // The compiler ties an anchor to the first point of the glyph's outline
    // at its place.
    layout.pointAt = [&font](std::uint16_t glyph, std::int16_t x, std::int16_t y) -> std::optional<std::uint16_t> {
      if (glyph >= font.glyphCount()) return std::nullopt;
      // A glyph that cannot be decoded, or has a CFF outline, has no point to
      // tie an anchor to.
      try {
        OpenType::ContourList outline = font.glyph(glyph)->points();
        std::span<const OpenType::GlyphPoint> points = outline.points();
        for (std::size_t i = 0; i < points.size(); ++i)
          if (points[i].x == x && points[i].y == y) return std::uint16_t(i);
      } catch (const OpenType::Exception &) {
      }
      return std::nullopt;
    };
    layout.pointCount = [&font](std::uint16_t glyph) -> std::size_t {
      if (glyph >= font.glyphCount()) return 0;
      try {
        return font.glyph(glyph)->pointCount();
      } catch (const OpenType::Exception &) {
        return 0;
      }
    };
    LeftOut leftOut;
    std::string source = writeLayoutSource(layout, leftOut);
    if (sourceName) {
      OpenType::AtomicFile file{util::String(*sourceName)};
      file.stream().write(source.data(), std::streamsize(source.size()));
      file.commit();
    } else {
      std::cout << source << std::flush;
    }
    for (const auto &[kind, count] : leftOut) {
      util::OneLineStream line(std::cerr);
      line << "Warning: Font \"" << fontName << "\": left out " << kind << ": " << count
           << "; comments in the source say where." << std::endl;
    }
    return 0;
  } catch (const OpenType::Exception &exception) {
    util::OneLineStream line(std::cerr);
    line << "Error: " << exception << std::endl;
  } catch (const util::overflow_exception &) {
    printError("A value does not fit its field in the font.");
  } catch (const std::bad_alloc &) {
    printError("Out of memory.");
  } catch (const std::exception &exception) {
    printError(exception.what());
  }
  return -1;
}
