#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fixture {

// A fresh directory under the test temporary directory, removed with its
// contents at the end of the scope.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory &) = delete;
  TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

  std::string path(std::string_view name) const;
  // The names of the files in it, sorted.
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

std::string readFile(const std::string &path);
void writeFile(const std::string &path, std::string_view bytes);

}  // namespace fixture
