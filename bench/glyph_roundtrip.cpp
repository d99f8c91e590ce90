// Reads a font, decodes every glyph and writes the font again, a number of
// times; prints the time of each round and the peak resident memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "font/Font.h"
#include "sfnt/Exception.h"

namespace {

class QuietFont : public OpenType::Font {
 public:
  void warning(util::CountedPointer<OpenType::Exception>) override {}
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: glyph_roundtrip <in.ttf> <out.ttf> <rounds>\n");
    return 2;
  }
  int rounds = std::max(1, std::atoi(argv[3]));
  std::vector<double> seconds;
  try {
    for (int round = 0; round < rounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      {
        QuietFont font;
        font.readFile(argv[1]);
        std::uint16_t count = font.glyphCount();
        for (std::uint32_t id = 0; id < count; ++id) font.glyph(OpenType::GlyphId(id));
        font.writeFile(argv[2]);
      }
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  } catch (const OpenType::Exception &exception) {
    std::fprintf(stderr, "%s\n", exception.message().toStdString().c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::sort(seconds.begin(), seconds.end());
  std::printf("median_seconds %.6f\nmin_seconds %.6f\npeak_kib %ld\n", seconds[seconds.size() / 2], seconds.front(),
              usage.ru_maxrss);
  return 0;
}
