/*
 * The constructor reads the keyword, a name, a tag and a braced list of "lookup name ;" lines.
 * Each name gets a zero entry in lookupFound, so the two vectors stay the same length.
 */
#include "definitions/Feature.h"

#include "source/ParserPrimitives.h"

Feature::Feature(Preprocessor &preprocessor) : position(preprocessor.position()) {
  preprocessor.skip(1);
  name = expectIdentifier(preprocessor);
  tag = expectTag(preprocessor);
  // On any failed expectation the constructor returns and keeps whatever it has read so far.
  if (!expectSymbol(preprocessor, "{")) return;
  if (preprocessor.peek(0) == "}") {
    preprocessor.skip(1);
    return;
  }
  for (;;) {
    if (!expectSymbol(preprocessor, "lookup")) return;
    lookupNames.push_back(expectIdentifier(preprocessor));
    // This is pushed together with its name so the flags stay aligned by index.
    lookupFound.push_back(0);
    expectEnd(preprocessor);
    if (preprocessor.peek(0) == "}") {
      preprocessor.skip(1);
      return;
    }
  }
}
