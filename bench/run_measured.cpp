// Runs a program as a child process and appends "<wall seconds> <CPU seconds>
// <peak KiB>" to a report file: the wall time from fork to exit, the child's
// user and system time and its ru_maxrss.
// The scripts start children through this small process because ru_maxrss
// keeps the peak of the process image replaced by exec: a child spawned
// straight from a Python interpreter reports at least the interpreter's peak.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: run_measured <report-file> <program> [argument...]\n");
    return 255;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 255;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(255);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 255;
  }
  std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  std::FILE *report = std::fopen(argv[1], "a");
  if (report == nullptr) {
    std::perror(argv[1]);
    return 255;
  }
  auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
  std::fprintf(report, "%.9f %.6f %ld\n", wall.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
               usage.ru_maxrss);
  std::fclose(report);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
