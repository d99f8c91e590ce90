/*
 * Prints each font warning as one uncounted line on the chosen stream.
 */
#include "driver/CompilerFont.h"

#include "util/OneLine.h"

void CompilerFont::warning(util::CountedPointer<OpenType::Exception> warning) {
  util::OneLineStream line(stream_);
  line << "Warning: " << *warning << std::endl;
}
