// tools/ligrex-proof run on a compiled example: the PNG it writes, its
// handling of names and texts that look like options or shell code, and its
// refusal when the source has not been compiled.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "driver/DejaVuCompile.h"

namespace {

const std::string proofCommand = std::string(LIGREX_SOURCE_DIR) + "/tools/ligrex-proof";

struct PngSize {
  std::uint32_t width = 0, height = 0;
};

// Width and height from the IHDR chunk that follows the 8-byte signature;
// zero when the file is no PNG.
PngSize pngSize(const std::filesystem::path &path) {
  std::string bytes = readFileBytes(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {};
  auto big = [&bytes](std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
  };
  return {big(16), big(20)};
}

bool proofToolsAvailable() {
  static const bool available =
      commandAvailable("hb-view") &&
      runProcess(std::filesystem::temp_directory_path(), {realfonts::python, "-c", "import PIL"}).exitStatus == 0;
  return available;
}

// kerning.ot copied into the directory under the given name and compiled
// there into kerning.ttf.
void compileKerningExample(const TempDirectory &directory, const std::string &name) {
  std::filesystem::copy_file(std::filesystem::path(LIGREX_SOURCE_DIR) / "examples/kerning.ot", directory.file(name));
  ProcessResult compiled = runLigrex(directory.path(), {name});
  ASSERT_EQ(compiled.exitStatus, 0) << compiled.standardOutput;
}

class Proof : public testing::Test {
 protected:
  void SetUp() override {
    LIGREX_REQUIRE_TOOL(std::filesystem::exists(realfonts::dejaVuSans), realfonts::dejaVuSans);
    LIGREX_REQUIRE_TOOL(proofToolsAvailable(), "hb-view and PIL for " << realfonts::python);
  }
};

// Two columns of two renderings at 48 pixels under their labels: several
// hundred pixels across and about 200 down; without features one column.
TEST_F(Proof, FeaturesOffAndOnMakeTwoColumnsOfBothFonts) {
  TempDirectory directory;
  compileKerningExample(directory, "kerning.ot");
  if (HasFatalFailure()) return;
  ProcessResult proof = runProcess(directory.path(), {proofCommand, "--features=kern", "kerning.ot", "Тот Город"});
  ASSERT_EQ(proof.exitStatus, 0) << proof.standardError;
  EXPECT_EQ(proof.standardOutput, "ligrex-proof: wrote proof.png\n");
  PngSize both = pngSize(directory.file("proof.png"));
  EXPECT_GT(both.width, 500u);
  EXPECT_LT(both.width, 1200u);
  EXPECT_GT(both.height, 150u);
  EXPECT_LT(both.height, 300u);

  proof = runProcess(directory.path(), {proofCommand, "-o", "default.png", "kerning.ot", "Тот Город"});
  ASSERT_EQ(proof.exitStatus, 0) << proof.standardError;
  PngSize one = pngSize(directory.file("default.png"));
  EXPECT_LT(one.width, both.width * 2 / 3);
  EXPECT_EQ(one.height, both.height);
}

// Names and texts reach hb-view and the files as they are: a source in a
// folder with spaces, an output named like an option, and a text that
// would run a command if a shell read it.
TEST_F(Proof, NamesAndTextsAreNeverReadAsOptionsOrCode) {
  TempDirectory directory;
  std::filesystem::create_directory(directory.file("my fonts"));
  compileKerningExample(directory, "my fonts/kerning $(touch x).ot");
  if (HasFatalFailure()) return;
  std::filesystem::rename(directory.file("kerning.ttf"), directory.file("my fonts/kerning.ttf"));
  std::filesystem::path folder = directory.file("my fonts");
  // The #output is read relative to the current directory, which is the
  // folder now.
  ProcessResult proof = runProcess(
      folder, {proofCommand, "--features=kern", "-o", "-x.png", "--", "kerning $(touch x).ot", "-$(touch y) `touch z`"});
  ASSERT_EQ(proof.exitStatus, 0) << proof.standardError;
  EXPECT_GT(pngSize(folder / "-x.png").width, 0u);
  for (const char *name : {"x", "y", "z"}) {
    EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(directory.file(name))) << name;
  }
}

TEST_F(Proof, ASourceNotYetCompiledIsReportedWithoutAnImage) {
  TempDirectory directory;
  std::filesystem::copy_file(std::filesystem::path(LIGREX_SOURCE_DIR) / "examples/kerning.ot",
                             directory.file("kerning.ot"));
  ProcessResult proof = runProcess(directory.path(), {proofCommand, "kerning.ot"});
  EXPECT_EQ(proof.exitStatus, 1);
  EXPECT_EQ(proof.standardError,
            "ligrex-proof: cannot read kerning.ttf, the #output of kerning.ot; compile kerning.ot with Ligrex first\n");
  EXPECT_FALSE(std::filesystem::exists(directory.file("proof.png")));
}

}  // namespace
