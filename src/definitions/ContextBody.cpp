/*
 * Parses one context rule into backtrack, input and lookahead glyph lists plus its nested lookup
 * references, then writes a Format 3 context or chaining context subtable for it. The subtable,
 * the references and the sorted lists are registered together in compilation.contextRecords, so
 * that the assembly of the lookup's table can complete the subtable later. The first "sub" or
 * "pos" reference fixes the lookup's table. A wrong keyword or mixed tables throw
 * UnknownLookupException, which the same function catches: it reports the rule and skips to the
 * body's "}".
 */
#include "definitions/ContextBody.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "glyphsets/GlyphList.h"
#include "opentype/ChainContext.h"
#include "opentype/Context.h"
#include "serializer/CountField.h"
#include "source/ParserPrimitives.h"

namespace {

using GlyphLists = std::vector<std::vector<std::uint16_t>>;

}  // namespace

// std::unique drops only adjacent repeats, so the sort must come first: {5, 2, 5} sorts to {2, 5,
// 5} and then shrinks to {2, 5}.
void sortAndRemoveRepeats(std::vector<std::vector<std::uint16_t>> &lists) {
  for (auto &glyphs : lists) {
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  }
}

void parseParenthesisedLists(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups,
                             std::vector<std::vector<std::uint16_t>> &lists) {
  // A list is read before ")" is looked for, so the sequence always gets at least one list, even
  // when ")" comes first.
  do {
    appendGlyphList(preprocessor, font, groups, lists.emplace_back());
  } while (preprocessor.peek(0) != ")");
  preprocessor.skip(1);
}

void parseContextBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup,
                      LookupCompilation &compilation) {
  PreprocessorPosition rulePosition = preprocessor.position();
  util::String word;
  try {
    GlyphLists backtrack, input, lookahead;
    if (preprocessor.peek(0) == "(") {
      preprocessor.skip(1);
      parseParenthesisedLists(preprocessor, font, groups, backtrack);
    }
    // Input lists go on until ";", the "(" of a lookahead, or a word that endsRule takes as the
    // start of a "sub" or "pos" rule.
    do {
      appendGlyphList(preprocessor, font, groups, input.emplace_back());
    } while (preprocessor.peek(0) != ";" && preprocessor.peek(0) != "(" &&
             !endsRule(preprocessor.peek(0), font, "sub") && !endsRule(preprocessor.peek(0), font, "pos"));
    if (preprocessor.peek(0) == "(") {
      preprocessor.skip(1);
      parseParenthesisedLists(preprocessor, font, groups, lookahead);
    }
    expectEnd(preprocessor);

    PreprocessorPosition referencesPosition = preprocessor.position();
    std::vector<NestedLookupReference> references;
    word = preprocessor.next();
    // A rule without references applies nothing where it matches; it keeps
    // the rules after it in its lookup from applying there.
    while (word != "}") {
      if (word != "sub" && word != "pos") {
        preprocessor.report(referencesPosition)
            << "\"sub\" or \"pos\" expected instead of \"" << word << "\"." << std::endl;
        throw UnknownLookupException();
      }
      // The first reference decides the table.
      LayoutTable table = word == "sub" ? LayoutTable::GSUB : LayoutTable::GPOS;
      // Only the first reference of the rule sets the table; every later reference is compared
      // against it.
      if (!lookup.table) lookup.table = table;
      if (lookup.table != table) {
        preprocessor.report(referencesPosition)
            << "Substitution lookups and positioning lookups may not be mixed in a context lookup." << std::endl;
        throw UnknownLookupException();
      }
      // The index of a glyph list of the input sequence.
      std::int32_t lastIndex = std::int32_t(std::min(input.size(), maximumCount)) - 1;
      auto sequenceIndex = std::uint16_t(expectNumber(preprocessor, 0, lastIndex, "Sequence index"));
      util::String name = expectIdentifier(preprocessor);
      references.push_back({referencesPosition, sequenceIndex, name});
      expectEnd(preprocessor);
      word = preprocessor.next();
    }

    // Without references the table is the one of the definitions around
    // (see LookupPlacement); until then the type is that of GSUB.
    bool chaining = !backtrack.empty() || !lookahead.empty();
    lookup.type = contextLookupType(lookup.table.value_or(LayoutTable::GSUB), chaining);
    // A rule that is too long returns with no subtable and no record.
    // LookupPlacement::setRecordTables counts on this and skips lookups without subtables.
    if (!countFits(backtrack.size(), "backtrack glyph lists in one context", preprocessor.diagnostics(), rulePosition) ||
        !countFits(input.size(), "glyph lists in one context", preprocessor.diagnostics(), rulePosition) ||
        !countFits(lookahead.size(), "lookahead glyph lists in one context", preprocessor.diagnostics(), rulePosition))
      return;
    // Coverages need ascending glyphs without repeats. The same sorted lists are kept in the
    // record that is pushed below.
    sortAndRemoveRepeats(backtrack);
    sortAndRemoveRepeats(input);
    sortAndRemoveRepeats(lookahead);
    ContextSubtable subtable =
        chaining ? writeChainContextFormat3(backtrack, input, lookahead) : writeContextFormat3(input);
    lookup.subtables.push_back(subtable.block);
    // The record's table is GSUB until a reference or LookupPlacement sets the real one.
    compilation.contextRecords.push_back({lookup.table.value_or(LayoutTable::GSUB), std::move(subtable),
                                          std::move(references),
                                          {std::move(backtrack), std::move(input), std::move(lookahead)}});
  } catch (const UnknownLookupException &) {
    // The position of the whole rule is reported, not that of the failing reference.
    preprocessor.report(rulePosition) << "Unknown context lookup." << std::endl;
    // A reference word that was the body's "}" has ended the body already.
    if (word != "}") skipToClosingBrace(preprocessor);
  }
}
