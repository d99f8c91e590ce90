/*
 * Owns a uniquely named directory under the system temporary path for the life of one object, with
 * helpers that write and read whole files as raw bytes. The constructor makes it with mkdtemp,
 * file and write build paths inside it, and the destructor removes the whole tree.
 */
#include "support/TempDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ligrex-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  // Errors are ignored so that the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDirectory::write(const std::string &name, const std::string &content) const {
  std::filesystem::path path = file(name);
  writeFileBytes(path, content);
  return path;
}

std::vector<std::string> TempDirectory::entries() const {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void writeFileBytes(const std::filesystem::path &path, std::string_view bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked only after the write, so a failed open and a failed write throw the same error.
  if (!stream) throw std::runtime_error("cannot write " + path.string());
}

std::string readFileBytes(const std::filesystem::path &path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}
