/*
 * parseLookup reads a lookup's name, its flag statements ("ignore ...", "right to left") and then
 * dispatches the body by its first word. LookupPlacement receives the parsed lookups in source
 * order and appends them to substitutions or positionings. It holds context lookups that have no
 * references in waiting_ until a neighbour of the same run decides their table, or GSUB is chosen.
 * setRecordTables keeps the table of each context record in step with its lookup's placement.
 * finish() must follow the last add so that waiting lookups are placed.
 */
#include "definitions/Lookup.h"

#include <ostream>

#include "definitions/ContextBody.h"
#include "definitions/CursiveBody.h"
#include "definitions/LookupCompilation.h"
#include "definitions/MarkAttachmentBody.h"
#include "definitions/PositioningBody.h"
#include "definitions/ReverseBody.h"
#include "definitions/SubstitutionBody.h"
#include "glyphsets/GroupTable.h"
#include "source/ParserPrimitives.h"

namespace {

// Each flag may be given once. The three "ignore mark" forms exclude each other, and a repeat is
// reported instead of applied.
void parseFlagStatement(Preprocessor &preprocessor, GroupTable &groups, Lookup &lookup) {
  util::String word = preprocessor.next();
  if (word == "base") {
    if (lookup.flags & IgnoreBaseGlyphs)
      preprocessor.report(preprocessor.position()) << "\"ignore base\" has already been specified." << std::endl;
    else
      lookup.flags |= IgnoreBaseGlyphs;
  } else if (word == "ligature") {
    if (lookup.flags & IgnoreLigatures)
      preprocessor.report(preprocessor.position()) << "\"ignore ligature\" has already been specified." << std::endl;
    else
      lookup.flags |= IgnoreLigatures;
  } else if (word == "mark") {
    // "ignore mark", "ignore mark except @group" and "ignore mark outside
    // @group" exclude each other.
    if (lookup.flags & IgnoreMarks) {
      preprocessor.report(preprocessor.position()) << "\"ignore mark\" has already been specified." << std::endl;
    } else if (lookup.flags & MarkAttachmentTypeMask) {
      preprocessor.report(preprocessor.position())
          << "\"ignore mark except <group>\" has already been specified." << std::endl;
    } else if (lookup.flags & UseMarkFilteringSet) {
      preprocessor.report(preprocessor.position())
          << "\"ignore mark outside <group>\" has already been specified." << std::endl;
    } else if (preprocessor.peek(0) == "except") {
      preprocessor.skip(1);
      if (expectSymbol(preprocessor, "@")) {
        util::String name = preprocessor.next();
        // The mark class index goes into the high byte of the flags; index 3, for example, becomes
        // 0x0300.
        lookup.flags |= std::uint16_t(groups.markGroupIndex(name, preprocessor.position(), preprocessor.diagnostics()) << 8);
      }
    } else if (preprocessor.peek(0) == "outside") {
      preprocessor.skip(1);
      if (expectSymbol(preprocessor, "@")) {
        util::String name = preprocessor.next();
        lookup.markFilteringSet = groups.markSetIndex(name, preprocessor.position(), preprocessor.diagnostics());
        // The flag is set only when markSetIndex yields a set, so an unknown group leaves the
        // flags unchanged.
        if (lookup.markFilteringSet) lookup.flags |= UseMarkFilteringSet;
      }
    } else {
      lookup.flags |= IgnoreMarks;
    }
  } else {
    preprocessor.report(preprocessor.position())
        << "\"base\", \"ligature\" or \"mark\" expected after \"ignore\" instead of \"" << word << "\"." << std::endl;
  }
  // The ";" is expected even after an error was reported.
  expectSymbol(preprocessor, ";");
}

// "right to left ;", after its first word: the RightToLeft flag, which
// makes a cursive attachment chain run from right to left.
void parseRightToLeft(Preprocessor &preprocessor, Lookup &lookup) {
  // After a failed "to" or "left" the rest is skipped up to ";". A "}" is left unread so that it
  // can still close the body.
  if (!expectSymbol(preprocessor, "to") || !expectSymbol(preprocessor, "left")) {
    // The statement ends at its ";".
    while (!preprocessor.peek(0).empty() && preprocessor.peek(0) != ";" && preprocessor.peek(0) != "}")
      preprocessor.skip(1);
    if (preprocessor.peek(0) == ";") preprocessor.skip(1);
    return;
  }
  if (lookup.flags & RightToLeft)
    preprocessor.report(preprocessor.position()) << "\"right to left\" has already been specified." << std::endl;
  lookup.flags |= RightToLeft;
  expectSymbol(preprocessor, ";");
}

}  // namespace

// A lookup is returned even after errors, with whatever table, type and subtables parsing gave it.
util::CountedPointer<Lookup> parseLookup(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups,
                                         LookupCompilation &compilation) {
  auto lookup = util::makeCounted<Lookup>();
  lookup->position = preprocessor.position();
  preprocessor.skip(1);
  lookup->name = expectIdentifier(preprocessor);
  // Without "{" the lookup has only a name; its table and type stay unset.
  if (!expectSymbol(preprocessor, "{")) return lookup;

  util::String word = preprocessor.next();
  // Flag statements come before the body, in any number.
  while (word == "ignore" || word == "right") {
    if (word == "ignore")
      parseFlagStatement(preprocessor, groups, *lookup);
    else
      parseRightToLeft(preprocessor, *lookup);
    word = preprocessor.next();
  }

  if (word == "sub") {
    parseSubstitutionBody(preprocessor, font, groups, *lookup);
  } else if (word == "pos") {
    parsePositioningBody(preprocessor, font, groups, *lookup);
  } else if (word == "context") {
    parseContextBody(preprocessor, font, groups, *lookup, compilation);
  } else if (word == "mark" || word == "base") {
    parseMarkAttachmentBody(preprocessor, font, groups, *lookup, compilation, word);
  } else if (word == "entry" || word == "exit") {
    parseCursiveBody(preprocessor, font, groups, *lookup, compilation, word);
  } else if (word == "reverse") {
    parseReverseBody(preprocessor, font, groups, *lookup);
  } else {
    // No tokens are skipped here, so parsing resumes at the token after the unknown word.
    preprocessor.report(lookup->position) << "\"sub\" or \"pos\" expected instead of \"" << word << "\"."
                                          << std::endl;
  }
  return lookup;
}

namespace {

// Lookups with the same name, flags and mark filtering set count as one run of consecutive
// definitions.
bool oneRun(const Lookup &a, const Lookup &b) {
  return a.name == b.name && a.flags == b.flags && a.markFilteringSet == b.markFilteringSet;
}

}  // namespace

void LookupPlacement::add(const util::CountedPointer<Lookup> &lookup) {
  if (lookup->table) {
    // Waiting rules of a different run are placed in GSUB before this lookup.
    if (!waiting_.empty() && !oneRun(*waiting_.front(), *lookup)) placeWaiting(LayoutTable::GSUB);
    // Waiting rules of this lookup's run join its table; if they were already flushed above,
    // waiting_ is empty and this does nothing.
    placeWaiting(*lookup->table);
    place(lookup, *lookup->table);
  } else if (lookup->type) {
    // A context rule without references.
    if (!waiting_.empty() && !oneRun(*waiting_.front(), *lookup)) placeWaiting(LayoutTable::GSUB);
    // A rule right after a placed lookup of the same run inherits that lookup's table at once.
    if (waiting_.empty() && previous_ && previous_->table && oneRun(*previous_, *lookup)) {
      setRecordTables(std::span(&lookup, 1), *previous_->table);
      place(lookup, *previous_->table);
    } else {
      waiting_.push_back(lookup);
    }
  } else {
    // A lookup with neither table nor type is placed nowhere. It still ends any waiting run and
    // becomes previous_, whose missing table keeps the next rule from joining it.
    placeWaiting(LayoutTable::GSUB);
    previous_ = lookup;
  }
}

void LookupPlacement::finish() { placeWaiting(LayoutTable::GSUB); }

// Records must get the table before waiting_ is cleared.
void LookupPlacement::placeWaiting(LayoutTable table) {
  setRecordTables(waiting_, table);
  for (const auto &lookup : waiting_) place(lookup, table);
  waiting_.clear();
}

void LookupPlacement::setRecordTables(std::span<const util::CountedPointer<Lookup>> lookups, LayoutTable table) {
  // The records are the last registered, in the order of the definitions:
  // one pass backwards finds them all.
  auto record = compilation_.contextRecords.rbegin();
  const auto end = compilation_.contextRecords.rend();
  for (auto lookup = lookups.rbegin(); lookup != lookups.rend(); ++lookup) {
    // A rule too long to be written has no subtable and no record.
    if ((*lookup)->subtables.empty()) continue;
    while (record != end && record->subtable.block != (*lookup)->subtables.front()) ++record;
    // With no matching record left, the remaining lookups keep their records' current table.
    if (record == end) return;
    record->table = table;
    ++record;
  }
}

void LookupPlacement::place(const util::CountedPointer<Lookup> &lookup, LayoutTable table) {
  // Only lookups that were waiting are given the table here, and their context type is rewritten
  // for it, keeping the chaining or non-chaining form.
  if (!lookup->table) {
    lookup->table = table;
    lookup->type = contextLookupType(table, isChainingContext(*lookup->type));
  }
  (table == LayoutTable::GSUB ? substitutions : positionings).push_back(lookup);
  previous_ = lookup;
}

// The first body of a lookup sets its type. A different type is reported and the position is
// thrown, so callers must catch PreprocessorPosition.
void requireLookupType(Diagnostics &diagnostics, const PreprocessorPosition &position, Lookup &lookup,
                       LookupType type) {
  if (!lookup.type) {
    lookup.type = type;
    return;
  }
  if (lookup.type == type) return;
  diagnostics.report(position) << "Lookup types may not be mixed within lookup." << std::endl;
  throw position;
}

// This consumes tokens through the first "}" without counting nested braces; at the end of input
// it stops.
void skipToClosingBrace(Preprocessor &preprocessor) {
  while (!preprocessor.atEnd())
    if (preprocessor.next() == "}") return;
}
