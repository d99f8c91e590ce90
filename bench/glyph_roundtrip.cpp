// Reads a font, decodes every glyph and writes the font again, a number of
// times; prints the time of each round and the peak resident memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "font/Font.h"
#include "sfnt/Exception.h"

namespace {

// The peak resident set of this process image in KiB. Unlike ru_maxrss it
// does not carry over the parent's peak across exec.
long peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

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
  std::sort(seconds.begin(), seconds.end());
  std::printf("median_seconds %.6f\nmin_seconds %.6f\npeak_kib %ld\n", seconds[seconds.size() / 2], seconds.front(),
              peakResidentKiB());
  return 0;
}
