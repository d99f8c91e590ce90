#include "driver/CompilerFont.h"

#include <iostream>

#include "util/OneLine.h"

void CompilerFont::warning(util::CountedPointer<OpenType::Exception> warning) {
  util::OneLineStream line(std::cout);
  line << "Warning: " << *warning << std::endl;
}
