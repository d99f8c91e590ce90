#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/Version.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

// The build is installed into a fresh prefix with "cmake --install".
class Installed : public testing::Test {
 protected:
  void SetUp() override {
    ProcessResult result =
        runProcess(prefix_.path(), {LIGREX_CMAKE_COMMAND, "--install", LIGREX_BINARY_DIR, "--prefix", prefix()});
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
  }
  std::string prefix() const { return prefix_.path().string(); }
  fs::path installed(const std::string &relative) const { return prefix_.path() / relative; }

 private:
  TempDirectory prefix_;
};

// A file of the source tree and where it is installed.
struct InstalledFile {
  const char *source;
  const char *destination;
  bool executable;
};

const InstalledFile installedFiles[] = {
    {"tools/ligrex-proof", "bin/ligrex-proof", true},
    {"docs/Ligrex.1", "share/man/man1/Ligrex.1", false},
    {"docs/guide.md", "share/doc/ligrex/guide.md", false},
    {"examples/ligatures.ot", "share/doc/ligrex/examples/ligatures.ot", false},
    {"examples/kerning.ot", "share/doc/ligrex/examples/kerning.ot", false},
    {"editors/ligrex.tmLanguage.json", "share/ligrex/editors/ligrex.tmLanguage.json", false},
    {"editors/ligrex-problem-matcher.json", "share/ligrex/editors/ligrex-problem-matcher.json", false},
    {"editors/vim/syntax/ligrex.vim", "share/ligrex/editors/vim/syntax/ligrex.vim", false},
    {"editors/vim/ftdetect/ligrex.vim", "share/ligrex/editors/vim/ftdetect/ligrex.vim", false},
    {"editors/vim/ftplugin/ligrex.vim", "share/ligrex/editors/vim/ftplugin/ligrex.vim", false},
    {"editors/vim/compiler/ligrex.vim", "share/ligrex/editors/vim/compiler/ligrex.vim", false},
    {"editors/vim/syntax/ligrex.vim", "share/vim/vimfiles/syntax/ligrex.vim", false},
    {"editors/vim/ftdetect/ligrex.vim", "share/vim/vimfiles/ftdetect/ligrex.vim", false},
    {"editors/vim/ftplugin/ligrex.vim", "share/vim/vimfiles/ftplugin/ligrex.vim", false},
    {"editors/vim/compiler/ligrex.vim", "share/vim/vimfiles/compiler/ligrex.vim", false},
};

bool isExecutable(const fs::path &path) {
  return (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

TEST_F(Installed, ProgramPrintsItsVersion) {
  ASSERT_TRUE(isExecutable(installed("bin/Ligrex")));
  ProcessResult result = runProcess(fs::path(prefix()), {installed("bin/Ligrex").string(), "--version"});
  EXPECT_EQ(result.standardOutput, "Ligrex " LIGREX_VERSION "\n");
  EXPECT_EQ(result.exitStatus, 0);
}

TEST_F(Installed, FilesAreCopiedToTheirPlaces) {
  for (const InstalledFile &file : installedFiles) {
    fs::path source = fs::path(LIGREX_SOURCE_DIR) / file.source;
    fs::path destination = installed(file.destination);
    ASSERT_TRUE(fs::exists(destination)) << file.destination;
    EXPECT_EQ(readFileBytes(destination), readFileBytes(source)) << file.destination;
    EXPECT_EQ(isExecutable(destination), file.executable) << file.destination;
  }
}

// Each installed example compiles with the installed program, writing the
// font its #output names into the working directory.
TEST_F(Installed, ProgramCompilesTheInstalledExamples) {
  LIGREX_REQUIRE_TOOL(fs::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  std::vector<fs::path> examples;
  for (const auto &entry : fs::directory_iterator(installed("share/doc/ligrex/examples")))
    if (entry.path().extension() == ".ot") examples.push_back(entry.path());
  ASSERT_FALSE(examples.empty());
  for (const fs::path &example : examples) {
    TempDirectory work;
    ProcessResult result = runProcess(work.path(), {installed("bin/Ligrex").string(), example.string()});
    std::string summary = example.string() + ": 0 errors, 0 warnings.\n";
    fs::path font = work.file(example.stem().string());
    font += ".ttf";
    EXPECT_EQ(result.standardOutput, summary + summary + "Wrote " + font.filename().string() + ".\n") << example;
    EXPECT_EQ(result.exitStatus, 0) << example;
    EXPECT_TRUE(fs::exists(font)) << font;
  }
}

}  // namespace
