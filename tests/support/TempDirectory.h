#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory for one test, removed with everything in it at the end.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory &) = delete;
  TempDirectory &operator=(const TempDirectory &) = delete;

  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path file(const std::string &name) const { return path_ / name; }
  // Writes a file in the directory and returns its path.
  std::filesystem::path write(const std::string &name, const std::string &content) const;
  // The names of the files in it, sorted.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

std::string readFileBytes(const std::filesystem::path &path);
void writeFileBytes(const std::filesystem::path &path, std::string_view bytes);
