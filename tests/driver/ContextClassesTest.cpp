// Many class context rules over DejaVu Sans: 200 lookups of 45 rules each,
// each lookup's rules over a few classes that split the lowercase letters
// between them, as the class context subtables of real fonts do. The rules
// of a lookup share one class subtable, so the table fits; ots-sanitize
// accepts the font and hb-shape applies the rules in their order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/DejaVuCompile.h"

namespace {

constexpr int lookupCount = 200;
constexpr int rulesPerLookup = 45;

// The 45 class sequences of a lookup over classes 0 to 2: 9 of four classes
// (those that end in class 0 twice), the 27 of three, the 9 of two.
std::vector<std::vector<int>> classSequences() {
  std::vector<std::vector<int>> sequences;
  for (int length : {4, 3, 2}) {
    int count = length == 4 ? 9 : length == 3 ? 27 : 9;
    for (int n = 0; n < count; ++n) {
      std::vector<int> sequence;
      for (int i = 0, rest = n; i < length; ++i, rest /= 3) sequence.push_back(rest % 3);
      sequences.push_back(sequence);
    }
  }
  return sequences;
}

// Lookup 0 makes a consonant between two vowels a capital, else a vowel
// before a consonant; the last lookup a vowel after a consonant. Their other
// rules, and all rules of the lookups between, apply "keep", which changes
// no letter: lookups 1 to 198 split the letters into three classes of their
// own, and the first rule of each lookup that matches at a glyph keeps the
// rules after it from applying there.
std::string source() {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  std::string text = "group @v [a e i o u] ;\ngroup @c [b c d f g h j k l m n p q r s t v w x y z] ;\n"
                     "group @p [period comma colon semicolon] ;\n";
  std::string feature;
  auto sequenceText = [](const std::vector<std::string> &classes, const std::vector<int> &sequence) {
    std::string rule;
    for (int glyphClass : sequence) rule += " " + classes[glyphClass];
    return rule;
  };
  auto inert = [&](const std::string &name, const std::vector<std::string> &classes, int count) {
    std::string rules;
    std::vector<std::vector<int>> sequences = classSequences();
    for (int i = 0; i < count; ++i)
      rules += "lookup " + name + " { context" + sequenceText(classes, sequences[i]) + " ; sub 0 keep ; }\n";
    return rules;
  };
  for (int lookup = 0; lookup < lookupCount; ++lookup) {
    std::string name = "classes" + std::to_string(lookup);
    feature += " lookup " + name + " ;";
    if (lookup == 0) {
      // The inert rules begin with a consonant or a punctuation mark, so that
      // the rule for a vowel and a consonant follows the rule for a vowel, a
      // consonant and a vowel.
      text += "lookup " + name + " { context @v @c @v ; sub 1 capital ; }\n";
      text += inert(name, {"@c", "@p", "@c"}, rulesPerLookup - 2);
      text += "lookup " + name + " { context @v @c ; sub 0 capital ; }\n";
    } else if (lookup == lookupCount - 1) {
      text += "lookup " + name + " { context @c @v ; sub 1 capital ; }\n";
      text += inert(name, {"@v", "@p", "@v"}, rulesPerLookup - 1);
    } else {
      int step = std::vector<int>{1, 2, 4, 5, 7}[lookup % 5];
      std::vector<std::string> classes;
      for (int k = 0; k < 3; ++k) {
        std::string group = "@l" + std::to_string(lookup) + "_" + std::to_string(k);
        text += "group " + group + " [";
        for (int j = 0; j < 26; ++j)
          if ((j * step + lookup) % 3 == k) text += std::string(" ") + letters[j];
        text += " ] ;\n";
        classes.push_back(group);
      }
      text += inert(name, classes, rulesPerLookup);
    }
  }
  text += "lookup keep { sub zero -> zero ; }\n";
  text += "lookup capital {\n  sub [a b c d e f g h i j k l m n o p q r s t u v w x y z] ->\n"
          "    [A B C D E F G H I J K L M N O P Q R S T U V W X Y Z] ;\n}\n";
  return text + "feature ss01 ss01 {" + feature + " }\nscript latn { feature ss01 ; }\n";
}

TEST(ContextClasses, NineThousandClassRulesCompileAndApplyInOrder) {
  ASSERT_EQ(classSequences().size(), std::size_t(rulesPerLookup));
  TempDirectory directory;
  compileCleanly(directory, source());
  if (HasFatalFailure()) return;
  LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
  struct Shaped {
    const char *text, *expected;
  } cases[] = {
      {"aba", "[a|B|a]"},  // the first rule of lookup 0, not the later one for "ab"
      {"obo", "[o|B|o]"},
      {"ab", "[A|b]"},     // the later rule of lookup 0
      {"bo", "[b|O]"},     // the last lookup
      {"aa", "[a|a]"},
  };
  for (const Shaped &c : cases) {
    ProcessResult shaped = shapeText(directory, "--features=ss01 --no-positions --no-clusters", c.text);
    EXPECT_EQ(shaped.standardOutput, std::string(c.expected) + "\n") << c.text << shaped.standardError;
  }
}

}  // namespace
