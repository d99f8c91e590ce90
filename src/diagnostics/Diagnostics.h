#pragma once

#include <cstdint>
#include <iosfwd>

#include "util/OneLine.h"
#include "util/String.h"

// A line or column number. A column grows by four at most for every byte of
// a source held in memory, so 64 bits hold it; the counting saturates all
// the same, so that no input can make a counter wrap.
using PositionCounter = std::uint64_t;

// Where a token began: the file name, and the line and column. Columns are
// one past the first character of the token.
struct PreprocessorPosition {
  util::String fileName;
  PositionCounter line = 1;
  PositionCounter column = 1;
};

// Thrown by report when one error more than the limit is reported.
class TooManyErrorsException {};

// Where every stage reports its errors and warnings: counts them, enforces
// the error limit, and writes one line per diagnostic to a stream.
class Diagnostics {
 public:
  Diagnostics(std::ostream &stream, int errorLimit);

  Diagnostics(const Diagnostics &) = delete;
  Diagnostics &operator=(const Diagnostics &) = delete;

  // Counts the report, enforces the error limit and writes the line prefix;
  // the caller writes the message and ends the line with std::endl. The
  // line is written as one line: control characters within it are written
  // as \xHH.
  std::ostream &report(const PreprocessorPosition &position, bool warning = false);
  int errorCount() const { return errorCount_; }
  std::uint64_t warningCount() const { return warningCount_; }

 private:
  util::OneLineStream stream_;
  int errorLimit_;
  int errorCount_ = 0;
  std::uint64_t warningCount_ = 0;
};
