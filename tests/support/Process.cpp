/*
 * Runs a program without a shell, with standard input from /dev/null and both output streams
 * captured in files of a temporary directory, then reads those files back once the child has
 * ended. runProcess forks; the child opens the capture files, changes directory, applies the
 * limits through setLimit, redirects its descriptors and execs. runLigrex prepends the compiler's
 * path, and commandAvailable only searches PATH.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/TempDirectory.h"

namespace {

bool setLimit(int resource, std::uint64_t bytes) {
  // Zero means leave the limit as it is, so it counts as success without a call.
  if (bytes == 0) return true;
  struct rlimit limit;
  // Soft and hard limits are set equal, so the child cannot raise them again.
  limit.rlim_cur = limit.rlim_max = rlim_t(bytes);
  return setrlimit(resource, &limit) == 0;
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path &workingDirectory, const std::vector<std::string> &command,
                         const ProcessLimits &limits) {
  TempDirectory captures;
  std::string outPath = captures.file("stdout").string();
  std::string errPath = captures.file("stderr").string();

  std::vector<char *> argv;
  // The pointers point into command, which outlives the exec; execvp needs the final nullptr.
  for (const std::string &argument : command) argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    // Exit code 127 marks any setup or exec failure, which a program exiting with 127 itself would
    // look like.
    if (out < 0 || err < 0 || in < 0 || chdir(workingDirectory.c_str()) != 0) _exit(127);
    if (!setLimit(RLIMIT_AS, limits.addressSpace) || !setLimit(RLIMIT_FSIZE, limits.fileSize)) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // Retries when a signal interrupts the wait, so the child is reaped before its files are read.
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  ProcessResult result;
  // A child ended by a signal, such as SIGXFSZ from RLIMIT_FSIZE, gets -1.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standardOutput = readFileBytes(outPath);
  result.standardError = readFileBytes(errPath);
  return result;
}

ProcessResult runLigrex(const std::filesystem::path &workingDirectory, const std::vector<std::string> &arguments,
                        const ProcessLimits &limits) {
  std::vector<std::string> command{LIGREX_EXECUTABLE};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runProcess(workingDirectory, command, limits);
}

bool commandAvailable(const std::string &name) {
  const char *path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string directories = path;
  std::size_t start = 0;
  // <= lets the entry after the last colon be tried; an empty entry, as in "a::b", gives a path
  // relative to the current directory.
  while (start <= directories.size()) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::filesystem::path candidate = std::filesystem::path(directories.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}
