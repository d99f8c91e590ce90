// Writes the seed fonts of the font fuzzers into a directory: fonts of the
// project's own builder, plain and with composites, short and long loca,
// with and without the tables validators ask for, and a few deliberately
// broken ones.
//
//     fuzz_seeds <directory>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FixedFont.h"
#include "support/FontBuilder.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <directory>\n");
    return 2;
  }
  std::filesystem::path directory = argv[1];
  std::filesystem::create_directories(directory);
  auto write = [&](const char *name, const std::string &bytes) {
    std::FILE *file = std::fopen((directory / name).c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
      std::perror(name);
      std::exit(1);
    }
  };

  write("fixed.ttf", fixedFont());
  for (int count : {1, 3, 6}) {
    std::string suffix = std::to_string(count) + ".ttf";
    write(("triangles-" + suffix).c_str(), fixture::trueTypeFont(fixture::triangleGlyphs(count)).build());
    write(("sanitizable-" + suffix).c_str(), fixture::sanitizableFont(fixture::triangleGlyphs(count)).build());
  }
  // A glyph of many points.
  std::vector<fixture::FixtureGlyph> large = fixture::triangleGlyphs(6);
  large[5].glyf = fixture::simpleGlyph({std::vector<fixture::Point>(12000, fixture::Point{1, 1})});
  write("many-points.ttf", fixture::trueTypeFont(large).build());
  // Glyphs without outline only.
  std::vector<fixture::FixtureGlyph> empty = fixture::triangleGlyphs(4);
  for (auto &glyph : empty) glyph.glyf.clear();
  write("no-outlines.ttf", fixture::sanitizableFont(empty).build());
  // Broken: a table past the end, tables out of order, unaligned data.
  std::vector<fixture::FixtureGlyph> glyphs = fixture::triangleGlyphs(5);
  write("glyf-past-end.ttf", fixture::trueTypeFont(glyphs).length("glyf", 0xFFFF).build());
  write("unsorted.ttf", fixture::trueTypeFont(glyphs).build());
  write("unaligned.ttf", fixture::trueTypeFont(glyphs).unaligned().build());
  write("sorted.ttf", fixture::sanitizableFont(glyphs).sortTables().build());
  return 0;
}
