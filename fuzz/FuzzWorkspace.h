#pragma once

// The files of one fuzzing process: a directory of its own under TMPDIR (or
// /tmp), made on first use and removed when the process ends. The compiler
// reads and writes files only, so each input goes through this directory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class FuzzWorkspace {
 public:
  FuzzWorkspace() {
    const char *temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/ligrex-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    directory_ = pattern;
  }
  ~FuzzWorkspace() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  FuzzWorkspace(const FuzzWorkspace &) = delete;
  FuzzWorkspace &operator=(const FuzzWorkspace &) = delete;

  std::string file(const char *name) const { return (directory_ / name).string(); }

  void write(const char *name, const std::string &text) const { write(name, text.data(), text.size()); }
  void write(const char *name, const void *data, std::size_t size) const {
    std::ofstream out(directory_ / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char *>(data), std::streamsize(size));
    if (!out) std::abort();
  }
  void remove(const char *name) const {
    std::error_code ignored;
    std::filesystem::remove(directory_ / name, ignored);
  }

 private:
  std::filesystem::path directory_;
};

// The workspace of the process, made on first use.
inline FuzzWorkspace &workspace() {
  static FuzzWorkspace instance;
  return instance;
}
