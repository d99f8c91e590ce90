#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ProcessResult {
  int exitStatus = -1;  // 0 to 255, or -1 when the process did not exit normally
  std::string standardOutput;
  std::string standardError;
};

// Limits the child gets, in bytes; 0 leaves the limit as it is.
struct ProcessLimits {
  std::uint64_t addressSpace = 0;  // RLIMIT_AS
  std::uint64_t fileSize = 0;      // RLIMIT_FSIZE
};

// Runs a program in a working directory with the given arguments (no shell
// involved) and collects its exit status and both output streams.
ProcessResult runProcess(const std::filesystem::path &workingDirectory, const std::vector<std::string> &command,
                         const ProcessLimits &limits = {});

// Runs the compiler built alongside the tests.
ProcessResult runLigrex(const std::filesystem::path &workingDirectory, const std::vector<std::string> &arguments,
                        const ProcessLimits &limits = {});

// Whether a program can be found on PATH.
bool commandAvailable(const std::string &name);
