#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/Version.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

// The build is installed into a fresh prefix with "cmake --install --strip",
// as README says.
class Installed : public testing::Test {
 protected:
  void SetUp() override {
    ProcessResult result = runProcess(
        prefix_.path(), {LIGREX_CMAKE_COMMAND, "--install", LIGREX_BINARY_DIR, "--prefix", prefix(), "--strip"});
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
    {"docs/guide.md", "share/doc/ligrex/guide.md", false},
    {"debian/copyright", "share/doc/ligrex/copyright", false},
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

// Files installed compressed with gzip, as Debian wants manual pages and
// changelogs.
const InstalledFile compressedFiles[] = {
    {"docs/Ligrex.1", "share/man/man1/Ligrex.1.gz", false},
    {"docs/ligrex-proof.1", "share/man/man1/ligrex-proof.1.gz", false},
    {"debian/changelog", "share/doc/ligrex/changelog.Debian.gz", false},
};

bool isExecutable(const fs::path &path) {
  return (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

TEST_F(Installed, ProgramPrintsItsVersion) {
  ASSERT_TRUE(isExecutable(installed("bin/Ligrex")));
  ProcessResult result = runProcess(fs::path(prefix()), {installed("bin/Ligrex").string(), "--version"});
  EXPECT_EQ(result.standardOutput, "Ligrex " LIGREX_VERSION "\n");
  EXPECT_EQ(result.exitStatus, 0);
  // --help names the guide installed beside the program, whatever the prefix.
  result = runProcess(fs::path(prefix()), {installed("bin/Ligrex").string(), "--help"});
  std::string guide = fs::canonical(installed("share/doc/ligrex/guide.md")).string();
  EXPECT_NE(result.standardOutput.find("The guide to the language: " + guide + "\n"), std::string::npos)
      << result.standardOutput;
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

// Each compressed file decompresses to its source. Its gzip header shows the
// smallest compression (-9) and holds neither the file name nor a time (-n),
// so that every build gives the same bytes.
TEST_F(Installed, CompressedFilesDecompressToTheirSources) {
  LIGREX_REQUIRE_TOOL(commandAvailable("gzip"), "gzip");
  for (const InstalledFile &file : compressedFiles) {
    fs::path destination = installed(file.destination);
    ASSERT_TRUE(fs::exists(destination)) << file.destination;
    EXPECT_EQ(isExecutable(destination), file.executable) << file.destination;
    std::string bytes = readFileBytes(destination);
    ASSERT_GE(bytes.size(), 10u) << file.destination;
    EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08") << file.destination;
    EXPECT_EQ(bytes[3] & 0x08, 0) << "file name stored in " << file.destination;
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "time stored in " << file.destination;
    EXPECT_EQ(bytes[8], '\x02') << "not compressed with -9: " << file.destination;
    ProcessResult result = runProcess(fs::path(prefix()), {"gzip", "-dc", destination.string()});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, readFileBytes(fs::path(LIGREX_SOURCE_DIR) / file.source)) << file.destination;
  }
}

// The Debian package takes its revision from the changelog's top entry, which
// has to be about this version.
TEST(InstallPackage, ChangelogBeginsWithThisVersion) {
  std::string changelog = readFileBytes(fs::path(LIGREX_SOURCE_DIR) / "debian/changelog");
  EXPECT_EQ(changelog.substr(0, changelog.find('-')), "ligrex (" LIGREX_VERSION);
}

// The Debian package of the build, made by cpack into a temporary folder,
// passes lintian without errors.
TEST(InstallPackage, LintianFindsNoErrors) {
  LIGREX_REQUIRE_TOOL(commandAvailable("dpkg-deb"), "dpkg-deb");
  LIGREX_REQUIRE_TOOL(commandAvailable("lintian"), "lintian");
  TempDirectory work;
  ProcessResult packed = runProcess(work.path(), {LIGREX_CPACK_COMMAND, "-G", "DEB", "--config",
                                                  LIGREX_BINARY_DIR "/CPackConfig.cmake", "-B", work.path().string()});
  ASSERT_EQ(packed.exitStatus, 0) << packed.standardOutput << packed.standardError;
  std::vector<fs::path> packages;
  for (const auto &entry : fs::directory_iterator(work.path()))
    if (entry.path().extension() == ".deb") packages.push_back(entry.path());
  ASSERT_EQ(packages.size(), 1u) << packed.standardOutput;

  ProcessResult checked = runProcess(work.path(), {"lintian", packages[0].string()});
  std::istringstream lines(checked.standardOutput);
  std::string errors;
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("E: ")) errors += line + "\n";
  EXPECT_EQ(errors, "") << checked.standardOutput;
  EXPECT_EQ(checked.exitStatus, 0) << checked.standardError;
}

// Each installed example compiles with the installed program, writing the
// font its #output names into the working directory.
TEST_F(Installed, ProgramCompilesTheInstalledExamples) {
  LIGREX_REQUIRE_TOOL(fs::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
  LIGREX_REQUIRE_TOOL(fs::exists(realfonts::ebGaramondRegular), realfonts::ebGaramondRegular);
  std::vector<fs::path> examples;
  for (const auto &entry : fs::directory_iterator(installed("share/doc/ligrex/examples")))
    if (entry.path().extension() == ".ot") examples.push_back(entry.path());
  ASSERT_FALSE(examples.empty());
  for (const fs::path &example : examples) {
    TempDirectory work;
    ProcessResult result = runProcess(work.path(), {installed("bin/Ligrex").string(), example.string()});
    std::string summary = example.string() + ": 0 errors, 0 warnings.\n";
    // Named after the example, with the extension of the font it reads.
    std::string text = readFileBytes(example.string());
    fs::path font = work.file(example.stem().string() + (text.find(".otf\"") == std::string::npos ? ".ttf" : ".otf"));
    EXPECT_EQ(result.standardOutput, summary + summary + "Wrote " + font.filename().string() + ".\n") << example;
    EXPECT_EQ(result.exitStatus, 0) << example;
    EXPECT_TRUE(fs::exists(font)) << font;
  }
}

}  // namespace
