#pragma once

#include <iostream>

#include "font/Font.h"

// The compiler's font: problems that do not stop the work are printed as
// "Warning: " lines, to standard output unless another stream is given, and
// not counted.
class CompilerFont : public OpenType::Font {
 public:
  explicit CompilerFont(std::ostream &stream = std::cout) : stream_(stream) {}
  void warning(util::CountedPointer<OpenType::Exception> warning) override;

 private:
  std::ostream &stream_;
};
