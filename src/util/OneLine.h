#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace util {

// Writes lines of diagnostics to another stream, each flushed as it ends,
// so that every diagnostic stays one line whatever bytes a font or a source
// put into it: a control character other than a tab, within a line or
// ending one before the last, is written as \xHH; so is DEL.
class OneLineBuffer : public std::streambuf {
 public:
  explicit OneLineBuffer(std::streambuf *target) noexcept : target_(target) {}

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char *text, std::streamsize count) override;
  // Writes what was put since the last sync, then flushes the target.
  int sync() override;

 private:
  std::streambuf *target_;
  std::string pending_;
};

// An output stream over a OneLineBuffer.
class OneLineStream : public std::ostream {
 public:
  explicit OneLineStream(std::ostream &target) : std::ostream(nullptr), buffer_(target.rdbuf()) { rdbuf(&buffer_); }

 private:
  OneLineBuffer buffer_;
};

}  // namespace util
