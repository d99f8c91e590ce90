#include "sfnt/AtomicFile.h"

#include <fcntl.h>
#ifdef __linux__
#include <linux/falloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "sfnt/Exception.h"

namespace OpenType {

namespace {

class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor) {}

 protected:
  std::streamsize xsputn(const char *bytes, std::streamsize count) override {
    std::streamsize written = 0;
    while (written < count) {
      ssize_t result = ::write(descriptor_, bytes + written, std::size_t(count - written));
      if (result < 0 && errno == EINTR) continue;
      if (result <= 0) break;
      written += result;
    }
    return written;
  }
  int_type overflow(int_type byte) override {
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    char value = traits_type::to_char_type(byte);
    return xsputn(&value, 1) == 1 ? byte : traits_type::eof();
  }

 private:
  int descriptor_;
};

std::string directoryOf(const std::string &path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The signals that end a compilation from outside: an interrupt from the
// terminal, a request to stop, and the terminal going away.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file that an ending signal removes, and the actions those
// signals had before. Only one file at a time is registered; both are
// changed only while the signals are blocked.
std::atomic<const char *> temporaryToRemove{nullptr};
static_assert(std::atomic<const char *>::is_always_lock_free);
struct sigaction previousActions[std::size(endingSignals)];

// Does only what is safe in a signal handler: removes the file, then ends
// the process by the same signal, so that its status tells what ended it.
void removeTemporaryAndEnd(int signalNumber) {
  if (const char *path = temporaryToRemove.load()) ::unlink(path);
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

sigset_t endingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : endingSignals) sigaddset(&set, signalNumber);
  return set;
}

// Holds the ending signals back for as long as it lives: one that arrives
// meanwhile is delivered afterwards.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() noexcept {
    sigset_t set = endingSignalSet();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~EndingSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked &) = delete;
  EndingSignalsBlocked &operator=(const EndingSignalsBlocked &) = delete;

 private:
  sigset_t previous_;
};

// Permissions for the new file: those of the file it replaces, or what a
// newly created file would get.
mode_t modeFor(bool exists, const struct stat &status) {
  if (exists) return status.st_mode & 0777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(const util::String &target)
    : target_(target.toStdString()), stream_(nullptr) {
  struct stat status;
  bool exists = ::stat(target_.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    descriptor_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor_ < 0) throw Exception("Could not open file");
  } else {
    // Replacing a symbolic link's file keeps the link.
    struct stat link;
    if (::lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      if (char *resolved = ::realpath(target_.c_str(), nullptr)) {
        target_ = resolved;
        std::free(resolved);
      }
    }
    std::string name = directoryOf(target_) + "/.ligrex-XXXXXX";
    // A signal that arrives while the file is made waits until it can
    // remove the file.
    EndingSignalsBlocked blocked;
    descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor_ < 0) throw Exception("Could not open file");
    temporary_ = std::move(name);
    removeOnSignal();
    if (::fchmod(descriptor_, modeFor(exists, status)) != 0) {
      discard();
      throw Exception("Could not open file");
    }
  }
  // The destructor does not run for a constructor that throws, so the
  // temporary file is removed here when the buffer cannot be had.
  try {
    buffer_ = std::make_unique<DescriptorBuffer>(descriptor_);
  } catch (...) {
    discard();
    throw;
  }
  stream_.rdbuf(buffer_.get());
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() noexcept {
  EndingSignalsBlocked blocked;
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  stopRemovingOnSignal();
  temporary_.clear();
}

void AtomicFile::removeOnSignal() noexcept {
  if (temporaryToRemove.load() != nullptr) return;
  temporaryToRemove.store(temporary_.c_str());
  struct sigaction action = {};
  action.sa_handler = removeTemporaryAndEnd;
  action.sa_mask = endingSignalSet();
  for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
    ::sigaction(endingSignals[i], nullptr, &previousActions[i]);
    // A signal ignored before (as under nohup) stays ignored.
    if (previousActions[i].sa_handler != SIG_IGN) ::sigaction(endingSignals[i], &action, nullptr);
  }
  removesOnSignal_ = true;
}

void AtomicFile::stopRemovingOnSignal() noexcept {
  if (!removesOnSignal_) return;
  for (std::size_t i = 0; i < std::size(endingSignals); ++i)
    ::sigaction(endingSignals[i], &previousActions[i], nullptr);
  temporaryToRemove.store(nullptr);
  removesOnSignal_ = false;
}

void AtomicFile::reserve(std::uint64_t size) noexcept {
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
  // Only for the temporary file: a target written in place may be a device.
  // Without support in the filesystem the writes allocate as usual.
  if (!temporary_.empty() && size > 0 && size <= std::uint64_t(INT64_MAX))
    ::fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, 0, off_t(size));
#else
  (void)size;
#endif
}

void AtomicFile::commit() {
  if (temporary_.empty()) {
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) throw Exception("Could not write file");
    return;
  }
  // The rename makes the complete file appear at once; like other build
  // tools we leave flushing to disk to the system.
  bool written = ::close(descriptor_) == 0;
  descriptor_ = -1;
  if (!written) {
    discard();
    throw Exception("Could not write file");
  }
  // Once renamed, the file is the target, which a signal must not remove.
  EndingSignalsBlocked blocked;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    util::String message = "Could not rename file \"" + util::String(temporary_) + "\" to \"" +
                           util::String(target_) + "\"";
    discard();
    throw Exception(std::move(message));
  }
  stopRemovingOnSignal();
  temporary_.clear();
}

}  // namespace OpenType
