#include "source/Preprocessor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <system_error>

Preprocessor::Preprocessor(const util::String &fileName, Diagnostics &diagnostics)
    : fileName_(fileName), diagnostics_(diagnostics) {
  // A directory opens like a file, but reading it fails and its end is no
  // size: it is refused like a missing file.
  std::string path = fileName_.toStdString();
  const util::String cannotOpen = "Error: couldn't open file \"" + fileName_ + "\".";
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw cannotOpen;
  // The whole source is read at once; the lexer then walks it byte by byte.
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw cannotOpen;
  constexpr std::size_t chunk = 1 << 16;
  // A file's size is known ahead, so that the text is not copied as it
  // grows; a source that cannot seek (a pipe) is read as it comes.
  if (stream.seekg(0, std::ios::end)) {
    std::streamoff size = stream.tellg();
    if (stream.seekg(0, std::ios::beg) && size > 0) source_.reserve(std::size_t(size) + chunk);
  }
  stream.clear();
  for (std::size_t size = 0; stream;) {
    source_.resize(size + chunk);
    stream.read(source_.data() + size, std::streamsize(chunk));
    size += std::size_t(stream.gcount());
    source_.resize(size);
  }
  if (stream.bad()) throw cannotOpen;

  for (int c = 'A'; c <= 'Z'; ++c) addToClass(c, CharacterClass(IdentifierStart | IdentifierContinue | NumberContinue));
  for (int c = 'a'; c <= 'z'; ++c) addToClass(c, CharacterClass(IdentifierStart | IdentifierContinue | NumberContinue));
  for (int c = '0'; c <= '9'; ++c) addToClass(c, CharacterClass(IdentifierContinue | NumberStart | NumberContinue));
  addToClass('_', CharacterClass(IdentifierStart | IdentifierContinue | NumberContinue));
  addToClass('.', CharacterClass(NumberStart | NumberContinue));
}

Preprocessor::~Preprocessor() = default;

bool Preprocessor::isCompoundSymbol(char, char) const { return false; }

void Preprocessor::handleOption(const util::String &name, const util::String &,
                                const PreprocessorPosition &position) {
  report(position) << "Unknown option \"#" << name << "\"." << std::endl;
}

namespace {

constexpr PositionCounter largestCount = std::numeric_limits<PositionCounter>::max();

void addSaturating(PositionCounter &counter, std::uint64_t amount) noexcept {
  counter = amount > largestCount - counter ? largestCount : counter + amount;
}

}  // namespace

void countPosition(unsigned char character, PositionCounter &line, PositionCounter &column) noexcept {
  if (character == '\n') {
    addSaturating(line, 1);
    column = 1;
  } else {
    addSaturating(column, character == '\t' ? 4 : 1);
  }
}

void countColumns(std::uint64_t count, PositionCounter &column) noexcept { addSaturating(column, count); }

// Characters read again after a put-back were counted the first time.
void Preprocessor::consumeTo(std::size_t end) {
  offset_ = end;
  if (countedEnd_ >= end) return;
  PositionCounter line = line_;
  PositionCounter column = column_;
  for (std::size_t i = countedEnd_; i < end; ++i)
    countPosition(static_cast<unsigned char>(source_[i]), line, column);
  line_ = line;
  column_ = column;
  countedEnd_ = end;
}

// Character 0 stands for the end of input; a NUL byte in the file reads as it
// too.
unsigned char Preprocessor::readCharacter() {
  if (offset_ >= source_.size()) return 0;
  unsigned char character = static_cast<unsigned char>(source_[offset_]);
  consumeTo(offset_ + 1);
  return character;
}

void Preprocessor::putBack(unsigned char character) {
  if (character == 0) return;
  --offset_;
}

unsigned char Preprocessor::peekCharacter() const {
  return offset_ < source_.size() ? static_cast<unsigned char>(source_[offset_]) : 0;
}

void Preprocessor::skipWhiteSpace() {
  std::size_t end = offset_;
  while (end < source_.size() && isWhiteSpace(static_cast<unsigned char>(source_[end]))) ++end;
  consumeTo(end);
}

void Preprocessor::skipWhiteSpaceAndComments() {
  for (;;) {
    skipWhiteSpace();
    // The first other character is read and, unless it opens a comment, left
    // to be read again: it counts for the position. A NUL byte reads as the
    // end of input, which is never put back: it is consumed and the
    // character after it taken instead. A second NUL byte is consumed too,
    // so that only a third one ends the token read. The white space after a
    // consumed NUL byte is skipped with it, so that it never becomes a token.
    unsigned char character = readCharacter();
    if (character == 0) {
      skipWhiteSpace();
      character = readCharacter();
    }
    if (character != '/') {
      putBack(character);
      if (character == 0) skipWhiteSpace();
      return;
    }
    unsigned char following = peekCharacter();
    if (following == '/') {
      readCharacter();
      do character = readCharacter();
      while (character != '\n' && character != 0);
    } else if (following == '*') {
      readCharacter();
      // The '*' of the opening "/*" may close the comment: "/*/" is complete.
      unsigned char previous = '*';
      for (;;) {
        character = readCharacter();
        if (character == 0) break;
        if (character == '/' && previous == '*') break;
        previous = character;
      }
    } else {
      putBack('/');
      return;
    }
  }
}

PreprocessorPosition Preprocessor::readingPoint() const {
  return PreprocessorPosition{fileName_, line_, column_};
}

// Most tokens are a word or a symbol after plain white space: they are read
// in one pass that counts lines and columns as it goes. Anything else (the
// end of the input, comments, directives, NUL bytes) takes the general path.
bool Preprocessor::readPlainToken() {
  const char *const text = source_.data();
  const std::size_t size = source_.size();
  std::size_t at = offset_;
  PositionCounter line = line_;
  PositionCounter column = column_;
  // Characters before countedEnd_ were counted when they were first read.
  auto count = [&](std::size_t index) {
    if (index >= countedEnd_) countPosition(static_cast<unsigned char>(text[index]), line, column);
  };
  while (at < size && isWhiteSpace(static_cast<unsigned char>(text[at]))) count(at++);
  if (at == size) return false;
  const unsigned char character = static_cast<unsigned char>(text[at]);
  if (character == 0 || character == '/' || character == '#' || character == '"') return false;
  count(at);
  const PositionCounter startLine = line, startColumn = column;

  std::size_t end = at + 1;
  std::size_t next = end;  // where reading goes on
  const bool word = inClass(character, IdentifierStart) || inClass(character, NumberStart);
  if (word) {
    CharacterClass continuing = inClass(character, IdentifierStart) ? IdentifierContinue : NumberContinue;
    while (end < size && text[end] != 0 && inClass(static_cast<unsigned char>(text[end]), continuing))
      ++end;
    countColumns(end - (at + 1), column);  // word characters are neither tabs nor line ends
    next = end;
    // The character after the word is read and left, except that a NUL byte
    // ending the word is consumed with it.
    if (end < size) {
      count(end);
      countedEnd_ = std::max(countedEnd_, end + 1);
      if (text[end] == 0) next = end + 1;
    }
  } else if (inClass(character, CompoundSymbolStart) && at + 1 < size &&
             isCompoundSymbol(static_cast<char>(character), text[at + 1])) {
    count(at + 1);
    end = next = at + 2;
  }
  countedEnd_ = std::max(countedEnd_, end);
  offset_ = next;
  line_ = line;
  column_ = column;
  PreprocessorPosition position{fileName_, startLine, startColumn};
  if (word)
    queue_.push_back(Token{util::String(text + at, end - at), std::move(position)});
  else
    queue_.push_back(Token{symbolText(at, end - at), std::move(position)});
  return true;
}

bool Preprocessor::readToken() {
  if (readPlainToken()) return true;
  skipWhiteSpaceAndComments();
  PreprocessorPosition start = readingPoint();
  for (;;) {
    unsigned char character = readCharacter();
    if (character == 0) return false;
    if (character == '#') {
      readDirectiveLine(start);
      skipWhiteSpaceAndComments();
      start = readingPoint();
      continue;
    }

    std::size_t first = offset_ - 1;
    if (character == '"') {
      // Positions count the token's first character, as the plain path
      // does.
      start = readingPoint();
      readQuotedName(first, start);
      return true;
    }
    if (inClass(character, IdentifierStart) || inClass(character, NumberStart)) {
      CharacterClass continuing = inClass(character, IdentifierStart) ? IdentifierContinue : NumberContinue;
      std::size_t end = offset_;
      while (end < source_.size() && source_[end] != 0 && inClass(static_cast<unsigned char>(source_[end]), continuing))
        ++end;
      consumeTo(end);
      // The character after the token is read and left, except that a NUL byte
      // ending the token is consumed with it.
      putBack(readCharacter());
      queue_.push_back(Token{util::String(source_.data() + first, end - first), std::move(start)});
      return true;
    }
    std::size_t length = 1;
    if (inClass(character, CompoundSymbolStart) &&
        isCompoundSymbol(static_cast<char>(character), static_cast<char>(peekCharacter()))) {
      readCharacter();
      length = 2;
    }
    queue_.push_back(Token{symbolText(first, length), std::move(start)});
    return true;
  }
}

// A name between double quotes, on one line: any glyph name, also one with
// characters that would end a word. The token keeps its quotes, which tell
// it from a symbol or keyword; a name left open ends with its line.
void Preprocessor::readQuotedName(std::size_t first, PreprocessorPosition &start) {
  std::size_t end = first + 1;
  while (end < source_.size() && source_[end] != '"' && source_[end] != '\n' && source_[end] != '\r' &&
         source_[end] != 0)
    ++end;
  bool closed = end < source_.size() && source_[end] == '"';
  consumeTo(closed ? end + 1 : end);
  util::String text(source_.data() + first, end - first);
  if (!closed) report(start) << "Closing \" expected after the glyph name " << text << "." << std::endl;
  text += '"';
  queue_.push_back(Token{std::move(text), std::move(start)});
}

const util::String &Preprocessor::symbolText(std::size_t first, std::size_t length) {
  std::string_view text(source_.data() + first, length);
  if (length == 1) {
    util::String &shared = characterSymbols_[static_cast<unsigned char>(text[0])];
    if (shared.empty()) shared = util::String(text);
    return shared;
  }
  for (const util::String &shared : compoundSymbols_)
    if (shared.view() == text) return shared;
  return compoundSymbols_.emplace_back(text);
}

void Preprocessor::readDirectiveLine(const PreprocessorPosition &position) {
  util::String name;
  unsigned char character;
  for (;;) {
    character = readCharacter();
    if (character == 0 || !inClass(character, IdentifierContinue)) break;
    name += static_cast<char>(character);
  }
  putBack(character);
  do character = readCharacter();
  while (character == ' ');
  putBack(character);

  util::String value;
  for (;;) {
    character = readCharacter();
    if (character == '\n' || character == '\r' || character == 0) break;
    if (character != '\\') {
      value += static_cast<char>(character);
      continue;
    }
    // A backslash joins the next line: the rest of this line must be blank.
    bool ended = false;
    for (;;) {
      character = readCharacter();
      if (character == 0) {
        ended = true;
        break;
      }
      if (character == '\n') break;
      if (character == ' ' || character == '\t' || character == '\r') continue;
      report(this->position()) << "\"" << static_cast<char>(character) << "\" found after \"\\\"." << std::endl;
    }
    if (ended) break;
    do character = readCharacter();
    while (isWhiteSpace(character));
    putBack(character);
    value += ' ';
  }

  // Trailing white space goes; the first character always stays.
  value += ' ';
  std::size_t length = value.length();
  while (length > 1 && isWhiteSpace(static_cast<unsigned char>(value[length - 1]))) --length;
  handleOption(name, util::String(value.data(), length), position);
}

namespace {
const util::String endOfInput;
}

const util::String &Preprocessor::peek(std::size_t n) {
  // Most look-ahead is of the next token, which needs no count of the queue.
  if (n == 0) {
    if (queue_.empty() && !readToken()) return endOfInput;
    return queue_.front().text;
  }
  while (queue_.size() <= n)
    if (!readToken()) return endOfInput;
  return queue_[n].text;
}

util::String Preprocessor::next() {
  if (queue_.empty() && !readToken()) return util::String();
  util::String text = std::move(queue_.front().text);
  popFront(text.length());
  return text;
}

void Preprocessor::skip(std::size_t n) {
  while (n > 0) {
    if (queue_.empty() && !readToken()) return;
    popFront(queue_.front().text.length());
    --n;
  }
}

void Preprocessor::popFront(std::size_t length) {
  lastLine_ = queue_.front().position.line;
  lastEnd_ = queue_.front().position.column + length;
  queue_.pop_front();
}

bool Preprocessor::atEnd() { return queue_.empty() && !readToken(); }

PreprocessorPosition Preprocessor::position() const {
  return queue_.empty() ? readingPoint() : queue_.front().position;
}
