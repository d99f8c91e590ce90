#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "util/OneLine.h"
#include "util/String.h"

class Preprocessor;

// A line or column number. A column grows by four at most for every byte of
// a source held in memory, so 64 bits hold it; the counting saturates all
// the same, so that no input can make a counter wrap.
using PositionCounter = std::uint64_t;

// Moves a line and column past the character: a line feed starts the next
// line at column 1, a tab takes four columns and any other byte one.
void countPosition(unsigned char character, PositionCounter &line, PositionCounter &column) noexcept;
// Moves a column past count characters that are neither tabs nor line feeds.
void countColumns(std::uint64_t count, PositionCounter &column) noexcept;

// Where a token began: the preprocessor that read it (to report there), the
// file name, and the line and column. Columns are one past the first
// character of the token.
struct PreprocessorPosition {
  Preprocessor *preprocessor = nullptr;
  util::String fileName;
  PositionCounter line = 1;
  PositionCounter column = 1;
};

struct Token {
  util::String text;
  PreprocessorPosition position;
};

// Thrown by report when one error more than the limit is reported.
class TooManyErrorsException {};

// Turns a source file into tokens with positions: skips white space and
// comments, hands directive lines (introduced by '#') to handleOption, and
// keeps read tokens in a queue so that parsers can look ahead. Every
// diagnostic of the source is reported and counted here.
class Preprocessor {
 public:
  // Reads the file; throws util::String "Error: couldn't open file." when it
  // cannot be read.
  Preprocessor(const util::String &fileName, int errorLimit);
  virtual ~Preprocessor();

  Preprocessor(const Preprocessor &) = delete;
  Preprocessor &operator=(const Preprocessor &) = delete;

  virtual bool isCompoundSymbol(char first, char next) const;
  virtual void handleOption(const util::String &name, const util::String &value,
                            const PreprocessorPosition &position);
  virtual std::ostream &diagnosticStream();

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

  // Counts the report, enforces the error limit and writes the line prefix;
  // the caller writes the message and ends the line with std::endl. The
  // line goes to diagnosticStream as one line: control characters within
  // it are written as \xHH.
  std::ostream &report(const PreprocessorPosition &position, bool warning = false);
  int errorCount() const { return errorCount_; }
  std::uint64_t warningCount() const { return warningCount_; }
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
  PreprocessorPosition readingPoint() const;
  // The text of a symbol token: one shared string per distinct symbol.
  const util::String &symbolText(std::size_t first, std::size_t length);

  util::String fileName_;
  std::unique_ptr<util::OneLineStream> reportStream_;
  std::string source_;
  // The next character to read, and the end of those counted in line_ and
  // column_, which is further on after a put-back.
  std::size_t offset_ = 0;
  std::size_t countedEnd_ = 0;
  PositionCounter line_ = 1;
  PositionCounter column_ = 1;
  int errorLimit_;
  int errorCount_ = 0;
  std::uint64_t warningCount_ = 0;
  std::deque<Token> queue_;
  unsigned char classes_[256] = {};
  // Symbols recur on every line, so their texts are made once: one-character
  // symbols by byte, compound ones in the order met.
  util::String characterSymbols_[256];
  std::vector<util::String> compoundSymbols_;
};
