#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "diagnostics/Diagnostics.h"
#include "util/String.h"

// Moves a line and column past the character: a line feed starts the next
// line at column 1, a tab takes four columns and any other byte one.
void countPosition(unsigned char character, PositionCounter &line, PositionCounter &column) noexcept;
// Moves a column past count characters that are neither tabs nor line feeds.
void countColumns(std::uint64_t count, PositionCounter &column) noexcept;

struct Token {
  util::String text;
  PreprocessorPosition position;
};

// Turns a source file into tokens with positions: skips white space and
// comments, hands directive lines (introduced by '#') to handleOption, and
// keeps read tokens in a queue so that parsers can look ahead. Diagnostics
// go to the sink it is given.
class Preprocessor {
 public:
  // Reads the file; throws util::String `Error: couldn't open file "name".`
  // when it cannot be read.
  Preprocessor(const util::String &fileName, Diagnostics &diagnostics);
  virtual ~Preprocessor();

  Preprocessor(const Preprocessor &) = delete;
  Preprocessor &operator=(const Preprocessor &) = delete;

  virtual bool isCompoundSymbol(char first, char next) const;
  virtual void handleOption(const util::String &name, const util::String &value,
                            const PreprocessorPosition &position);

  // The text of the n-th token ahead (0 is the next one); empty when the
  // input ends first. Consumes nothing; the reference holds until the token
  // is consumed.
  const util::String &peek(std::size_t n = 0);
  // Consumes the next token and returns its text; empty at the end.
  util::String next();
  // Drops n tokens that have been peeked.
  void skip(std::size_t n);
  bool atEnd();
  // The position of the next queued token, or the reading point when the
  // queue is empty (without reading ahead).
  PreprocessorPosition position() const;
  // The place right after the last token consumed: where a missing ";"
  // belongs.
  PreprocessorPosition endOfLastToken() const { return {fileName_, lastLine_, lastEnd_}; }

  // Reports to the diagnostics (see Diagnostics::report).
  std::ostream &report(const PreprocessorPosition &position, bool warning = false) {
    return diagnostics_.report(position, warning);
  }
  Diagnostics &diagnostics() { return diagnostics_; }
  const util::String &fileName() const { return fileName_; }

 protected:
  enum CharacterClass : unsigned char {
    IdentifierStart = 1,
    IdentifierContinue = 2,
    NumberStart = 4,
    NumberContinue = 8,
    CompoundSymbolStart = 16,
  };
  void addToClass(unsigned char character, CharacterClass characterClass) {
    classes_[character] |= characterClass;
  }

 private:
  bool inClass(unsigned char character, CharacterClass characterClass) const {
    return (classes_[character] & characterClass) != 0;
  }
  static bool isWhiteSpace(unsigned char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
  }

  // Moves the reading point to the offset, counting lines and columns.
  void consumeTo(std::size_t end);
  unsigned char readCharacter();
  void putBack(unsigned char character);
  unsigned char peekCharacter() const;
  void skipWhiteSpace();
  void skipWhiteSpaceAndComments();
  bool readToken();
  // Reads the next token when only plain white space comes before it;
  // returns false, having changed nothing, for the general path to take it.
  bool readPlainToken();
  void readDirectiveLine(const PreprocessorPosition &position);
  void readQuotedName(std::size_t first, PreprocessorPosition &start);
  PreprocessorPosition readingPoint() const;
  // Drops the first queued token, of length bytes, noting where it ended.
  void popFront(std::size_t length);
  // The text of a symbol token: one shared string per distinct symbol.
  const util::String &symbolText(std::size_t first, std::size_t length);

  util::String fileName_;
  Diagnostics &diagnostics_;
  std::string source_;
  // The next character to read, and the end of those counted in line_ and
  // column_, which is further on after a put-back.
  std::size_t offset_ = 0;
  std::size_t countedEnd_ = 0;
  PositionCounter line_ = 1;
  PositionCounter column_ = 1;
  std::deque<Token> queue_;
  PositionCounter lastLine_ = 1;
  PositionCounter lastEnd_ = 1;
  unsigned char classes_[256] = {};
  // Symbols recur on every line, so their texts are made once: one-character
  // symbols by byte, compound ones in the order met.
  util::String characterSymbols_[256];
  std::vector<util::String> compoundSymbols_;
};
