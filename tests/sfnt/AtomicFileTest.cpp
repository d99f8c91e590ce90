#include "sfnt/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDirectory.h"
#include "support/TestFont.h"

namespace {

// Runs body in a child process, which then exits with 0, and returns the
// child's wait status.
template <class Body>
int statusOfChild(Body &&body) {
  pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return status;
}

bool endedBySignal(int status, int signalNumber) {
  return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

}  // namespace

// The writing process raises the signal itself while its file is open, so
// the signal arrives during the write without any timing.
TEST(AtomicFile, AnEndingSignalRemovesTheTemporaryFileAndEndsTheProcessByThatSignal) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    TempDirectory directory;
    std::string target = directory.file("out.ttf").string();
    writeFileBytes(target, "old");
    int status = statusOfChild([&] {
      OpenType::AtomicFile file(target.c_str());
      file.stream() << "new";
      std::raise(signalNumber);
    });
    EXPECT_TRUE(endedBySignal(status, signalNumber)) << signalNumber;
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.ttf"}) << signalNumber;
    EXPECT_EQ(readFileBytes(target), "old");
  }
}

TEST(AtomicFile, SignalsActAsBeforeOnceTheFileIsCommittedAndIgnoredOnesStayIgnored) {
  TempDirectory directory;
  std::string target = directory.file("out.ttf").string();
  int status = statusOfChild([&] {
    std::signal(SIGHUP, SIG_IGN);
    {
      OpenType::AtomicFile file(target.c_str());
      file.stream() << "new";
      std::raise(SIGHUP);
      file.commit();
    }
    std::raise(SIGTERM);
  });
  EXPECT_TRUE(endedBySignal(status, SIGTERM));
  EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.ttf"});
  EXPECT_EQ(readFileBytes(target), "new");
}

TEST(AtomicFile, AFailedRenameNamesBothFilesAndRemovesTheTemporaryFile) {
  TempDirectory directory;
  std::string target = directory.file("out.ttf").string();
  OpenType::AtomicFile file(target.c_str());
  file.stream() << "new";
  // A directory takes the target's name before the commit; a file cannot
  // replace it.
  std::filesystem::create_directory(target);
  std::string error = fixture::errorText([&] { file.commit(); });
  EXPECT_TRUE(error.starts_with("Could not rename file \"" + directory.path().string() + "/.ligrex-"))
      << error;
  EXPECT_TRUE(error.ends_with("\" to \"" + target + "\".")) << error;
  EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.ttf"});
  EXPECT_TRUE(std::filesystem::is_directory(target));
}
