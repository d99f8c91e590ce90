/*
 * Walks every file in the folders of src/ and checks each quoted include that names a folder
 * against the stage order: the included folder's rank may not be above the including file's
 * folder. Each folder met must also appear in the order, and more than a hundred includes must be
 * seen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The folders of src/ from the bottom up: each may include only itself and
// the folders before it, so the stages read in order and no two folders
// depend on each other.
const std::vector<std::string> stages = {
    "util",      "diagnostics", "sfnt",        "font",     "serializer", "opentype",
    "source",    "glyphsets",   "definitions", "assembly", "import",     "driver",
};

// A folder missing from stages gets stages.size(), above every listed rank, so including it breaks
// the order.
std::size_t rankOf(const std::string &folder) {
  return std::size_t(std::find(stages.begin(), stages.end(), folder) - stages.begin());
}

TEST(IncludeGraph, EveryFolderIncludesOnlyTheFoldersBelowIt) {
  std::filesystem::path src = std::filesystem::path(LIGREX_SOURCE_DIR) / "src";
  std::set<std::string> folders;
  std::vector<std::string> violations;
  // Captures only the first path part of quoted includes; angle-bracket includes and names without
  // a slash never match.
  const std::regex include(R"(^\s*#\s*include\s*\"([A-Za-z_]+)/[^\"]+\")");
  std::size_t includes = 0;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::filesystem::path relative = std::filesystem::relative(entry.path(), src);
    // Files directly in src/ have no folder and are skipped.
    if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) continue;
    std::string folder = relative.begin()->string();
    folders.insert(folder);
    std::ifstream file(entry.path());
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      ++includes;
      std::string target = match[1];
      if (rankOf(target) > rankOf(folder))
        violations.push_back(relative.string() + ":" + std::to_string(number) + " includes " + target + "/");
    }
  }
  for (const std::string &folder : folders)
    EXPECT_LT(rankOf(folder), stages.size()) << "src/" << folder << "/ has no place in the order of the stages";
  // Fails if the pattern stops matching, which would leave no violations.
  EXPECT_GT(includes, 100u);
  EXPECT_TRUE(violations.empty()) << [&] {
    std::string all;
    for (const std::string &violation : violations) all += violation + "\n";
    return all;
  }();
}

}  // namespace
