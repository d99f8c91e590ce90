#include "definitions/ReverseBody.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <vector>

#include "definitions/ContextBody.h"
#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphList.h"
#include "opentype/ReverseChainSingleSubst.h"
#include "serializer/CountField.h"
#include "serializer/SubtableSplit.h"
#include "source/ParserPrimitives.h"

namespace {

using GlyphId = std::uint16_t;

struct ReverseRule {
  std::vector<std::vector<GlyphId>> backtrack;
  std::vector<std::vector<GlyphId>> lookahead;
  std::vector<GlyphId> input;
  std::vector<GlyphId> substitutes;
  PreprocessorPosition inputPosition;
  PreprocessorPosition substitutesPosition;
};

// Tokens that end a glyph list of a rule; none begins one.
bool endsList(const util::String &token) {
  return token.empty() || token == "(" || token == ")" || token == "->" || token == ";" || token == "}";
}

// The rest of a rule of the wrong shape, up to and including its ";", or up
// to the "}" of its lookup.
void skipRule(Preprocessor &preprocessor) {
  while (!preprocessor.peek(0).empty() && preprocessor.peek(0) != ";" && preprocessor.peek(0) != "}")
    preprocessor.skip(1);
  if (preprocessor.peek(0) == ";") preprocessor.skip(1);
}

// Reads a rule after its "reverse" up to its end. A rule of the wrong shape
// is reported at the first token out of place and skipped; false then.
bool parseRule(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, ReverseRule &rule) {
  auto fault = [&]() -> std::ostream & { return preprocessor.report(preprocessor.position()); };
  if (preprocessor.peek(0) == "(") {
    preprocessor.skip(1);
    parseParenthesisedLists(preprocessor, font, groups, rule.backtrack);
  }
  preprocessor.peek(0);  // queued, so that its position is known
  rule.inputPosition = preprocessor.position();
  if (endsList(preprocessor.peek(0))) {
    fault() << "Glyph names expected before \"->\"." << std::endl;
    skipRule(preprocessor);
    return false;
  }
  appendGlyphList(preprocessor, font, groups, rule.input);
  if (!endsList(preprocessor.peek(0))) {
    fault() << "Too many input glyph lists: a \"reverse\" rule has one." << std::endl;
    skipRule(preprocessor);
    return false;
  }
  if (preprocessor.peek(0) == "(") {
    preprocessor.skip(1);
    parseParenthesisedLists(preprocessor, font, groups, rule.lookahead);
  }
  if (preprocessor.peek(0) != "->") {
    fault() << "\"->\" expected instead of \"" << preprocessor.peek(0) << "\"." << std::endl;
    skipRule(preprocessor);
    return false;
  }
  preprocessor.skip(1);
  preprocessor.peek(0);
  rule.substitutesPosition = preprocessor.position();
  if (endsList(preprocessor.peek(0))) {
    fault() << "Glyph names expected after \"->\"." << std::endl;
    skipRule(preprocessor);
    return false;
  }
  appendGlyphList(preprocessor, font, groups, rule.substitutes);
  if (preprocessor.peek(0) != ";" && !endsRule(preprocessor.peek(0), font, "reverse")) {
    fault() << "Too many substitute glyph lists: a \"reverse\" rule has one." << std::endl;
    skipRule(preprocessor);
    return false;
  }
  // A missing ";" leaves the "}" to end the body, or the next rule to begin.
  expectEnd(preprocessor);
  return true;
}

// The rule's subtable, or subtables, each for a range of input glyphs, when
// its glyphs are too many for one.
void compileRule(Preprocessor &preprocessor, OpenType::Font &font, ReverseRule &rule, Lookup &lookup) {
  std::size_t count = rule.input.size();
  if (rule.substitutes.size() != count && rule.substitutes.size() != 1) {
    std::ostream &stream = preprocessor.report(rule.substitutesPosition);
    stream << "Number of substitutes invalid: " << rule.substitutes.size() << ", should be " << count;
    if (count > 1) stream << " or 1";
    stream << "." << std::endl;
    return;
  }
  std::vector<GlyphSubstitute> pairs;
  for (std::size_t i = 0; i < count; ++i)
    pairs.push_back({rule.input[i], rule.substitutes[rule.substitutes.size() == 1 ? 0 : i]});
  // The Coverage orders the input glyphs; a glyph listed again must keep its
  // substitute.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const GlyphSubstitute &a, const GlyphSubstitute &b) { return a.glyph < b.glyph; });
  bool conflicting = false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (kept == 0 || pairs[kept - 1].glyph != pairs[i].glyph) {
      pairs[kept++] = pairs[i];
      continue;
    }
    const GlyphSubstitute &last = pairs[kept - 1];
    // Reported once for each glyph, at its first other substitute.
    if (pairs[i].substitute != last.substitute && pairs[i - 1].substitute == last.substitute) {
      preprocessor.report(rule.inputPosition)
          << "Glyph \"" << font.glyphName(last.glyph) << "\" is substituted by both \""
          << font.glyphName(last.substitute) << "\" and \"" << font.glyphName(pairs[i].substitute) << "\"."
          << std::endl;
      conflicting = true;
    }
  }
  if (conflicting) return;
  pairs.resize(kept);
  if (!countFits(rule.backtrack.size(), "backtrack glyph lists in one context", preprocessor.diagnostics(),
                 rule.inputPosition) ||
      !countFits(rule.lookahead.size(), "lookahead glyph lists in one context", preprocessor.diagnostics(),
                 rule.inputPosition))
    return;
  sortAndRemoveRepeats(rule.backtrack);
  sortAndRemoveRepeats(rule.lookahead);
  appendWithinOffsetReach(
      lookup.subtables, pairs.size(), reverseChainHeaderSize(rule.backtrack, rule.lookahead),
      [](std::size_t, bool) { return reverseChainGlyphSize; },
      [&](std::size_t begin, std::size_t end) {
        return writeReverseChainSingleSubst(rule.backtrack, std::span(pairs).subspan(begin, end - begin),
                                            rule.lookahead);
      });
}

}  // namespace

void parseReverseBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup) {
  lookup.table = LayoutTable::GSUB;
  requireLookupType(preprocessor.diagnostics(), preprocessor.position(), lookup, LookupType::ReverseChainSingleSubst);
  for (;;) {
    ReverseRule rule;
    int errors = preprocessor.diagnostics().errorCount();
    // A rule with glyphs not found has been reported and is dropped.
    if (parseRule(preprocessor, font, groups, rule) && preprocessor.diagnostics().errorCount() == errors)
      compileRule(preprocessor, font, rule, lookup);
    preprocessor.peek(0);
    PreprocessorPosition wordPosition = preprocessor.position();
    util::String word = preprocessor.next();
    if (word == "}") return;
    if (word != "reverse") {
      preprocessor.report(wordPosition) << "\"reverse\" expected instead of \"" << word << "\"." << std::endl;
      skipToClosingBrace(preprocessor);
      return;
    }
  }
}
