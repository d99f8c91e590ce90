#include "sfnt/AtomicFile.h"

#include <fcntl.h>
#ifdef __linux__
#include <linux/falloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
    descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor_ < 0) throw Exception("Could not open file");
    temporary_ = std::move(name);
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
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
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
  if (!written || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    discard();
    throw Exception("Could not write file");
  }
  temporary_.clear();
}

}  // namespace OpenType
