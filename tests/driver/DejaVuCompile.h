#pragma once

// Compiling definitions over DejaVu Sans into out.ttf in a test's directory,
// and reading the written font back with ots-sanitize, hb-shape and fontTools.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"

// Writes s.ot: the directives that read DejaVu Sans and write out.ttf, then
// the definitions from line 3 on.
inline void writeDejaVuSource(const TempDirectory &directory, const std::string &definitions) {
  directory.write("s.ot", std::string("#input \"") + realfonts::dejaVuSans + "\"\n#output \"out.ttf\"\n" + definitions);
}

// Compiles the directory's s.ot, which writes out.ttf there; the run prints
// the warnings given (whole lines), the summary twice and the font written,
// ends with 0, and ots-sanitize accepts the font.
inline void compileWrittenSourceWithWarnings(const TempDirectory &directory, const std::string &warnings) {
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  std::string summary =
      "s.ot: 0 errors, " + std::to_string(std::count(warnings.begin(), warnings.end(), '\n')) + " warnings.\n";
  EXPECT_EQ(result.standardOutput, warnings + summary + summary + "Wrote out.ttf.\n");
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_TRUE(std::filesystem::exists(directory.file("out.ttf")));
  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  ProcessResult sanitized = runProcess(directory.path(), {"ots-sanitize", "out.ttf"});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;
}

// The same for a clean run, without warnings.
inline void compileWrittenSourceCleanly(const TempDirectory &directory) {
  compileWrittenSourceWithWarnings(directory, "");
}

// Compiles the definitions over DejaVu Sans into out.ttf in the directory,
// cleanly.
inline void compileCleanly(const TempDirectory &directory, const std::string &definitions) {
  writeDejaVuSource(directory, definitions);
  compileWrittenSourceCleanly(directory);
}

// out.ttf's layout tables as tests/driver/describe_layout.py prints them.
inline std::string describeLayout(const TempDirectory &directory) {
  std::string script = std::string(LIGREX_SOURCE_DIR) + "/tests/driver/describe_layout.py";
  ProcessResult result = runProcess(directory.path(), {realfonts::python, script, "out.ttf"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  return result.standardOutput;
}

// hb-shape's run over the text with a font in the directory, out.ttf unless
// named; the options are separated by spaces.
inline ProcessResult shapeText(const TempDirectory &directory, const std::string &options, const std::string &text,
                               const std::string &font = "out.ttf") {
  std::vector<std::string> command{"hb-shape"};
  std::istringstream words(options);
  for (std::string option; words >> option;) command.push_back(option);
  command.insert(command.end(), {font, text});
  return runProcess(directory.path(), command);
}
