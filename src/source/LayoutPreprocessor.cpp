/*
 * Sets up the layout language's character classes and handles its directives. handleOption passes
 * #table on to handleTableOption and stores the quoted names of #input and #output, refusing a
 * second one of either. It also keeps the position of #output. Any other directive is warned
 * about, with the nearest known directive suggested.
 */
#include "source/LayoutPreprocessor.h"

#include <optional>
#include <ostream>

#include "util/NearestNames.h"

LayoutPreprocessor::LayoutPreprocessor(const util::String &fileName, Diagnostics &diagnostics)
    : Preprocessor(fileName, diagnostics) {
  // '.' gains the identifier classes on top of its number classes; a start character is tested as
  // an identifier start first, so ".notdef" reads as one identifier.
  addToClass('.', CharacterClass(IdentifierStart | IdentifierContinue));
  // Marking '-' makes the lexer ask isCompoundSymbol, which joins only "->".
  addToClass('-', CompoundSymbolStart);
}

bool LayoutPreprocessor::isCompoundSymbol(char first, char next) const { return first == '-' && next == '>'; }

void LayoutPreprocessor::handleOption(const util::String &name, const util::String &value,
                                      const PreprocessorPosition &position) {
  if (name == "table") {
    handleTableOption(value, position);
    return;
  }
  util::String *target;
  if (name == "input")
    target = &inputFileName_;
  else if (name == "output")
    target = &outputFileName_;
  else {
    util::NearestNames nearest(name.view());
    for (const char *known : {"input", "output", "table"}) nearest.consider(known);
    // A misspelling such as "#ouput" gets "#output" suggested.
    report(position, true) << "Unknown directive \"#" << name << "\" ignored."
                           << util::didYouMean(nearest.nearest(), "#") << std::endl;
    return;
  }

  std::size_t length = value.length();
  // The value must be a quoted string: "\"a.ttf\"" passes, while a.ttf or a lone quote (length 1)
  // is reported.
  if (length < 2 || value[0] != '"' || value[length - 1] != '"') {
    report(position) << "Syntax error: single string enclosed in \"s expected after \"#" << name << "\" instead of "
                     << value << "." << std::endl;
    return;
  }
  // A first #input "" leaves the name empty, so a later #input is still accepted.
  if (!target->empty()) {
    report(position) << "Error: second \"#" << name << "\" option." << std::endl;
    return;
  }
  // Nothing inside the quotes is interpreted; "" leaves the name unset.
  *target = util::String(value.data() + 1, length - 2);
  if (target == &outputFileName_) outputPosition_ = position;
}

// #table "GSUB" or #table "GPOS": the font gets the table also when no lookup
// is in it.
void LayoutPreprocessor::handleTableOption(const util::String &value, const PreprocessorPosition &position) {
  std::optional<LayoutTable> table;
  // The match is exact and includes the quotes: "gsub" or an unquoted GSUB is a syntax error.
  if (value == "\"GSUB\"")
    table = LayoutTable::GSUB;
  else if (value == "\"GPOS\"")
    table = LayoutTable::GPOS;
  if (!table) {
    report(position) << "Syntax error: \"GSUB\" or \"GPOS\" expected after \"#table\" instead of " << value << "."
                     << std::endl;
    return;
  }
  // kept refers to the flag of the table that was named, so the duplicate check and the setting
  // share one path.
  bool &kept = *table == LayoutTable::GSUB ? keepsGsub_ : keepsGpos_;
  if (kept) {
    report(position) << "Error: second \"#table\" option for " << value << "." << std::endl;
    return;
  }
  kept = true;
}
