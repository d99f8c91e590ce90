/*
 * Counts each diagnostic, throws once errors exceed the limit, and writes the position prefix that
 * the caller's message follows.
 */
#include "diagnostics/Diagnostics.h"

#include <ostream>

Diagnostics::Diagnostics(std::ostream &stream, int errorLimit) : stream_(stream), errorLimit_(errorLimit) {}

std::ostream &Diagnostics::report(const PreprocessorPosition &position, bool warning) {
  if (warning) {
    ++warningCount_;
  } else if (++errorCount_ > errorLimit_) {
    // With a limit of 3, the fourth error throws before anything is printed.
    throw TooManyErrorsException();
  }
  std::ostream &stream = stream_;
  stream << position.fileName << "(l." << position.line << " c." << position.column << "): "
         << (warning ? "warning: " : "error: ");
  return stream;
}
