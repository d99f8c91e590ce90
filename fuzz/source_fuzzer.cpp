// Compiles a source made of the input's bytes against a fixed small font.
// The directives naming the fonts come first, so that a directive of the
// input is a second one, an error: the input never picks the files read or
// written.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FixedFont.h"
#include "FuzzWorkspace.h"
#include "driver/Compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzWorkspace &files = workspace();
  static const std::string directives = [&] {
    files.write("in.ttf", fixedFont());
    return "#input \"" + files.file("in.ttf") + "\"\n#output \"" + files.file("out.ttf") + "\"\n";
  }();
  std::string source = directives;
  source.append(reinterpret_cast<const char *>(data), size);
  files.write("source.ot", source);
  std::string path = files.file("source.ot");
  const char *arguments[] = {"Ligrex", path.c_str()};
  runCompiler(2, arguments);
  files.remove("out.ttf");
  return 0;
}
