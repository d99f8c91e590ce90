#include "glyphsets/GlyphList.h"

#include <algorithm>
#include <ostream>

#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GroupTable.h"

namespace {

// After this many errors at one bracket level the list ends early.
constexpr int errorsPerBracket = 4;
// Lists nested deeper than any real source would are refused instead of
// exhausting the stack.
constexpr int maximumNesting = 200;

class GlyphListParser {
 public:
  GlyphListParser(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups)
      : preprocessor_(preprocessor), font_(font), groups_(groups) {}

  util::CountedPointer<GlyphList> parse(int depth);

 private:
  void parseElements(GlyphList &list, int depth);
  bool findGlyph(const util::String &name, const PreprocessorPosition &position, std::uint16_t &id);
  void appendDifference(std::vector<std::uint16_t> &target, std::vector<std::uint16_t> left, int depth);

  Preprocessor &preprocessor_;
  OpenType::Font &font_;
  GroupTable &groups_;
};

util::CountedPointer<GlyphList> GlyphListParser::parse(int depth) {
  auto list = util::makeCounted<GlyphList>(preprocessor_.position());
  util::String first = preprocessor_.next();
  if (first == "[") {
    if (depth >= maximumNesting) {
      preprocessor_.report(list->position) << "Glyph lists nested too deeply." << std::endl;
      return list;
    }
    parseElements(*list, depth + 1);
    if (preprocessor_.peek(0) == "]") preprocessor_.skip(1);
  } else if (first == "@") {
    util::String name = preprocessor_.next();
    if (auto group = groups_.find(name))
      list->glyphs = group->glyphs->glyphs;
    else
      preprocessor_.report(list->position) << "Undefined group: \"@" << name << "\"." << std::endl;
  } else {
    std::uint16_t id;
    if (findGlyph(first, list->position, id)) list->glyphs.push_back(id);
  }
  return list;
}

void GlyphListParser::parseElements(GlyphList &list, int depth) {
  std::vector<std::uint16_t> &glyphs = list.glyphs;
  int errors = 0;
  do {
    PreprocessorPosition position = preprocessor_.position();
    util::String token = preprocessor_.peek(0);
    if (token == "@") {
      preprocessor_.skip(1);
      util::String name = preprocessor_.next();
      auto group = groups_.find(name);
      if (!group) {
        preprocessor_.report(position) << "Undefined group: \"@" << name << "\"." << std::endl;
        ++errors;
      } else if (preprocessor_.peek(0) == "-") {
        preprocessor_.skip(1);
        appendDifference(glyphs, group->glyphs->glyphs, depth);
      } else {
        glyphs.insert(glyphs.end(), group->glyphs->glyphs.begin(), group->glyphs->glyphs.end());
      }
    } else if (token == "[") {
      auto nested = parse(depth);
      if (depth >= maximumNesting) ++errors;  // parse refused the nested list
      if (preprocessor_.peek(0) == "-") {
        preprocessor_.skip(1);
        std::vector<std::uint16_t> left = std::move(nested->glyphs);
        std::sort(left.begin(), left.end());
        appendDifference(glyphs, std::move(left), depth);
      } else {
        glyphs.insert(glyphs.end(), nested->glyphs.begin(), nested->glyphs.end());
      }
    } else {
      preprocessor_.skip(1);
      std::uint16_t first;
      if (!findGlyph(token, position, first)) {
        ++errors;
      } else if (preprocessor_.peek(0) == "-") {
        preprocessor_.skip(1);
        util::String lastName = preprocessor_.next();
        std::uint16_t last;
        if (!findGlyph(lastName, position, last)) {
          ++errors;
        } else if (last < first) {
          preprocessor_.report(position) << "[" << token << " - " << lastName << "] is not a valid range."
                                         << std::endl;
          ++errors;
        } else {
          for (std::uint32_t id = first; id <= last; ++id) glyphs.push_back(std::uint16_t(id));
        }
      } else {
        glyphs.push_back(first);
      }
    }
  } while (preprocessor_.peek(0) != "]" && errors < errorsPerBracket);
}

// Known names give their id; the empty token (end of input) is never looked
// up, so that every loop over glyph lists ends.
bool GlyphListParser::findGlyph(const util::String &name, const PreprocessorPosition &position, std::uint16_t &id) {
  if (!name.empty()) {
    id = font_.glyphId(name, false);
    // Not found and glyph 0 both give 0.
    if (id != 0 || (font_.glyphCount() > 0 && font_.glyph(0)->name() == name)) return true;
  }
  preprocessor_.report(position) << "Glyph \"" << name << "\" not found." << std::endl;
  return false;
}

void GlyphListParser::appendDifference(std::vector<std::uint16_t> &target, std::vector<std::uint16_t> left,
                                       int depth) {
  auto right = parse(depth);
  std::sort(right->glyphs.begin(), right->glyphs.end());
  std::vector<std::uint16_t> difference = glyphDifference(left, right->glyphs);
  target.insert(target.end(), difference.begin(), difference.end());
}

}  // namespace

util::CountedPointer<GlyphList> parseGlyphList(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups) {
  return GlyphListParser(preprocessor, font, groups).parse(0);
}

std::vector<std::uint16_t> glyphDifference(const std::vector<std::uint16_t> &left,
                                           const std::vector<std::uint16_t> &right) {
  std::vector<std::uint16_t> result;
  result.reserve(left.size());
  auto r = right.begin();
  for (std::uint16_t glyph : left) {
    while (r != right.end() && *r < glyph) ++r;
    if (r != right.end() && *r == glyph) {
      ++r;
      continue;
    }
    result.push_back(glyph);
  }
  return result;
}

void writeGlyphList(std::ostream &stream, const GlyphList &list, OpenType::Font &font) {
  stream << "[ ";
  for (std::uint16_t id : list.glyphs) stream << font.glyph(id)->name() << ' ';
  stream << "]";
}
