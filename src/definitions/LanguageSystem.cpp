/*
 * Collects "feature" and "required feature" lines until some other token, which is left for the
 * caller. A second required feature is reported at the start of the language system and dropped,
 * so the first one stays.
 */
#include "definitions/LanguageSystem.h"

#include <ostream>

#include "source/ParserPrimitives.h"

LanguageSystem::LanguageSystem(Preprocessor &preprocessor) : position(preprocessor.position()) {
  for (;;) {
    util::String word = preprocessor.peek(0);
    if (word == "feature") {
      preprocessor.skip(1);
      featureNames.push_back(expectIdentifier(preprocessor));
      expectEnd(preprocessor);
    } else if (word == "required") {
      preprocessor.skip(1);
      // Without "feature" after "required", parsing of the language system stops here.
      if (!expectSymbol(preprocessor, "feature")) return;
      util::String featureName = expectIdentifier(preprocessor);
      expectEnd(preprocessor);
      if (!requiredFeatureName.empty()) {
        preprocessor.report(position) << "There may be only one required feature per language." << std::endl;
        // The duplicate's tokens are already consumed, so parsing goes on with the next line.
        continue;
      }
      requiredFeatureName = featureName;
    } else {
      return;
    }
  }
}
