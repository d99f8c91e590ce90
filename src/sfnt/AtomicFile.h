#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "util/String.h"

namespace OpenType {

// Output that never leaves a partial file behind: the bytes go to a fresh
// temporary file in the target's directory, which takes the target's place
// only on commit. Without a commit the temporary file is removed and an
// existing target stays as it was; so it is when SIGINT, SIGTERM or SIGHUP
// ends the process meanwhile. A target that exists but is no regular file
// (a device, a pipe) is written in place.
class AtomicFile {
 public:
  // Fails with "Could not open file".
  explicit AtomicFile(const util::String &target);
  ~AtomicFile();
  AtomicFile(const AtomicFile &) = delete;
  AtomicFile &operator=(const AtomicFile &) = delete;

  // Sets disk space aside for a file of that many bytes, where the system
  // can: the writes then find their blocks allocated, and replacing the
  // target needs no flush of blocks whose allocation was put off. The file
  // keeps the size its writes give it.
  void reserve(std::uint64_t size) noexcept;
  // Unbuffered: every write goes straight to the file.
  std::ostream &stream() noexcept { return stream_; }
  // Fails with "Could not write file" when the data may not all be on disk,
  // and with "Could not rename file" and both names when the temporary file
  // cannot take the target's place.
  void commit();

 private:
  void discard() noexcept;
  // With the ending signals blocked: from now on, until
  // stopRemovingOnSignal, such a signal removes the temporary file before
  // it ends the process.
  void removeOnSignal() noexcept;
  void stopRemovingOnSignal() noexcept;

  std::string target_;
  std::string temporary_;  // empty when writing in place
  int descriptor_ = -1;
  bool removesOnSignal_ = false;
  std::unique_ptr<std::streambuf> buffer_;
  std::ostream stream_;
};

}  // namespace OpenType
