/*
 * Keeps a self-removing directory like TempDirectory, but under gtest's TempDir and dealing in
 * std::string paths. path joins a name to the directory with a slash, and readFile and writeFile
 * move whole files as raw bytes, throwing std::runtime_error on failure.
 */
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fixture {

TemporaryDirectory::TemporaryDirectory() {
  std::string base = testing::TempDir();
  // Ensures exactly one slash before the name: "/tmp" becomes "/tmp/ligrex-test-XXXXXX", and
  // "/tmp/" stays as it is.
  if (base.empty() || base.back() != '/') base += '/';
  std::string name = base + "ligrex-test-XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary directory");
  path_ = name;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::path(std::string_view name) const {
  // The name is not checked; an empty one gives the directory followed by a slash.
  return path_ + "/" + std::string(name);
}

std::vector<std::string> TemporaryDirectory::entries() const {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream contents;
  // Copies the whole buffer, so NUL bytes come through.
  contents << file.rdbuf();
  return contents.str();
}

void writeFile(const std::string &path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace fixture
