#include "util/NearestNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The suggestion for a misspelt name among the names of a small font, in the
// font's order.
std::string suggestion(const std::string &misspelt) {
  static const std::vector<std::string> names = {".notdef", "e",      "ae",     "oe",       "eacute", "fi",
                                                 "fl",      "Tcaron", "tcaron", "uni0301", "uni0302", "kha-deva"};
  util::NearestNames nearest(misspelt);
  for (const std::string &name : names) nearest.consider(name);
  return util::didYouMean(nearest.nearest());
}

TEST(NearestNames, SuggestTheClosestNamesWithinAThirdOfTheName) {
  struct Case {
    const char *misspelt;
    const char *suggested;
  } cases[] = {
      {"ee", " Did you mean \"e\", \"ae\" or \"oe\"?"},  // all one edit away, in font order
      {"if", " Did you mean \"fi\"?"},                      // two neighbours swapped is one edit
      {"Tcaorn", " Did you mean \"Tcaron\"?"},              // the closer of two
      {"uni0303", " Did you mean \"uni0301\" or \"uni0302\"?"},
      {"kha deva", " Did you mean \"kha-deva\"?"},
      {"eacutecomb", ""},  // four edits are more than a third of ten letters
      {"x", ""},           // every name of one letter is one edit from it
  };
  for (const Case &c : cases) EXPECT_EQ(suggestion(c.misspelt), c.suggested) << c.misspelt;
}

TEST(NearestNames, NameAtMostThreeWithAPrefix) {
  EXPECT_EQ(util::didYouMean({"a", "b", "c", "d"}, "#"), " Did you mean \"#a\", \"#b\" or \"#c\"?");
  EXPECT_EQ(util::didYouMean({}), "");
}

}  // namespace
