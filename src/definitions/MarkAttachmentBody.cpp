#include "definitions/MarkAttachmentBody.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "definitions/SourceAnchors.h"
#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphList.h"
#include "opentype/Anchor.h"
#include "opentype/MarkBasePos.h"
#include "opentype/MarkLigPos.h"
#include "opentype/MarkMarkPos.h"
#include "serializer/SubtableSplit.h"
#include "source/ParserPrimitives.h"
#include "util/RadixSort.h"

namespace {

using GlyphId = std::uint16_t;

using Anchor = SourceAnchor;

// A line of the body: its anchors and, for a base line, the marks it names,
// kept in shared stores. A mark entry is a mark glyph of a mark line; a base
// line gives each of its bases a base entry.
struct Line {
  std::uint32_t anchorsBegin, anchorsEnd;
  std::uint32_t marksBegin, marksEnd;
};
struct MarkEntry {
  GlyphId glyph;
  std::uint32_t line;
};
struct BaseEntry {
  GlyphId base;
  std::uint32_t line;
};
// One base glyph and mark glyph named together, by the line that did.
struct Pairing {
  GlyphId mark;
  std::uint32_t line;
};

class AttachmentBody {
 public:
  AttachmentBody(Preprocessor &preprocessor, OpenType::Font &font, LookupCompilation &compilation)
      : preprocessor_(preprocessor),
        font_(font),
        compilation_(compilation),
        anchorTables_(preprocessor, font, compilation) {}

  // The lines up to the closing brace; false when a line began with another
  // word, which ends the lines without the brace.
  bool readLines(util::String word, GroupTable &groups, Lookup &lookup);
  // Reports what keeps the lines from giving one attachment for every base
  // and mark; false after any report.
  bool check();
  void compile(Lookup &lookup);

  bool hasMarks() const { return !marks_.empty(); }
  bool hasBases() const { return hasPairings_; }

 private:
  std::span<const Anchor> anchorsOf(std::uint32_t line) const {
    return std::span<const Anchor>(anchors_).subspan(lines_[line].anchorsBegin,
                                                     lines_[line].anchorsEnd - lines_[line].anchorsBegin);
  }
  // After the checks: the anchors the base gives the mark, by their places.
  std::span<const Anchor> anchorsOf(std::size_t base, std::size_t mark) const {
    return anchorsOf(attachmentLines_[base * marks_.size() + mark]);
  }
  // Ends a line whose anchors and marks were appended last; its number.
  std::uint32_t endLine(std::uint32_t anchorsBegin, std::uint32_t marksBegin) {
    lines_.push_back({anchorsBegin, std::uint32_t(anchors_.size()), marksBegin, std::uint32_t(lineMarks_.size())});
    return std::uint32_t(lines_.size() - 1);
  }
  util::String name(GlyphId glyph) { return font_.glyphName(glyph); }
  // Returns the position of the first "<>" of a line that may have one.
  std::optional<PreprocessorPosition> readAnchors(const char *oneAnchorLine);
  bool checkBase(GlyphId base, std::vector<Pairing> &pairings);
  void computeClasses();

  Preprocessor &preprocessor_;
  OpenType::Font &font_;
  LookupCompilation &compilation_;
  std::vector<Line> lines_;
  std::vector<Anchor> anchors_;
  SourceAnchors anchorTables_;
  std::vector<GlyphId> lineMarks_;
  std::vector<MarkEntry> marks_;
  std::vector<BaseEntry> baseEntries_;
  bool hasPairings_ = false;
  // After the checks: the base glyphs in ascending order, and for each base
  // and each mark, in mark order, the line that pairs them.
  std::vector<GlyphId> bases_;
  std::vector<std::uint32_t> attachmentLines_;
  // Each class's marks, as places in the sorted marks.
  std::vector<std::vector<std::uint32_t>> classes_;
};

bool AttachmentBody::readLines(util::String word, GroupTable &groups, Lookup &lookup) {
  std::vector<GlyphId> glyphs;
  for (;;) {
    PreprocessorPosition linePosition = preprocessor_.position();
    auto anchorsBegin = std::uint32_t(anchors_.size());
    auto marksBegin = std::uint32_t(lineMarks_.size());
    if (word == "mark") {
      glyphs.clear();
      appendGlyphList(preprocessor_, font_, groups, glyphs);
      readAnchors("\"mark\"");
      std::uint32_t line = endLine(anchorsBegin, marksBegin);
      for (GlyphId glyph : glyphs) {
        marks_.push_back({glyph, line});
        compilation_.markGlyphs.push_back({glyph, linePosition});
      }
    } else if (word == "base") {
      // "base mark" attaches marks to marks; "base ligature" to ligatures,
      // also to a ligature of one component, which one anchor alone would
      // make a base.
      bool markToMark = preprocessor_.peek(0) == "mark";
      bool toLigature = preprocessor_.peek(0) == "ligature";
      if (markToMark || toLigature) preprocessor_.skip(1);
      glyphs.clear();
      appendGlyphList(preprocessor_, font_, groups, glyphs);
      appendGlyphList(preprocessor_, font_, groups, lineMarks_);
      // A base offers a mark one anchor, a ligature one per component.
      std::optional<PreprocessorPosition> none = readAnchors(markToMark ? "\"base mark\"" : nullptr);
      std::uint32_t line = endLine(anchorsBegin, marksBegin);
      std::size_t anchorCount = anchors_.size() - anchorsBegin;
      LookupType type = LookupType::MarkBasePos;
      if (markToMark)
        type = LookupType::MarkMarkPos;
      else if (toLigature || anchorCount > 1)
        type = LookupType::MarkLigPos;
      if (none && type == LookupType::MarkBasePos) {
        // Reported, it stands for <0, 0>.
        preprocessor_.report(*none) << "An anchor \"<>\" stands for a ligature component without an anchor only."
                                    << std::endl;
        anchors_.back().none = false;
      }
      requireLookupType(preprocessor_.diagnostics(), linePosition, lookup, type);
      if (lineMarks_.size() > marksBegin && !glyphs.empty()) hasPairings_ = true;
      for (GlyphId base : glyphs) {
        if (markToMark) compilation_.markGlyphs.push_back({base, linePosition});
        baseEntries_.push_back({base, line});
      }
    } else {
      preprocessor_.report(linePosition) << "\"base\" or \"mark\" expected instead of \"" << word << "\"."
                                         << std::endl;
      return false;
    }
    expectEnd(preprocessor_);
    word = preprocessor_.next();
    if (word == "}") return true;
  }
}

// The anchors of a line, one at least. A line that gives one anchor only
// is named for the message: the first anchor past it is reported, and all
// past it are dropped. Without a name every anchor is kept.
std::optional<PreprocessorPosition> AttachmentBody::readAnchors(const char *oneAnchorLine) {
  // Only the anchors of a ligature line may be "<>": a line of one anchor
  // tells it by its kind.
  bool noneAllowed = !oneAnchorLine;
  std::optional<PreprocessorPosition> none;
  PreprocessorPosition first = preprocessor_.position();
  anchors_.push_back(anchorTables_.parse(noneAllowed));
  if (anchors_.back().none) none = first;
  bool reported = false;
  while (preprocessor_.peek(0) == "<") {
    PreprocessorPosition position = preprocessor_.position();
    Anchor anchor = anchorTables_.parse(noneAllowed);
    if (anchor.none && !none) none = position;
    if (!oneAnchorLine) {
      anchors_.push_back(anchor);
    } else if (!reported) {
      preprocessor_.report(position) << "Too many anchors: a " << oneAnchorLine << " line has one." << std::endl;
      reported = true;
    }
  }
  return none;
}

bool AttachmentBody::check() {
  util::radixSort(marks_, 2, [](const MarkEntry &entry) { return entry.glyph; });
  bool fine = true;
  for (std::size_t i = 1; i < marks_.size(); ++i) {
    if (marks_[i].glyph != marks_[i - 1].glyph) continue;
    preprocessor_.report(preprocessor_.position())
        << "Double attachment point for mark \"" << name(marks_[i].glyph) << "\"." << std::endl;
    fine = false;
  }
  if (!fine) return false;

  util::radixSort(baseEntries_, 2, [](const BaseEntry &entry) { return entry.base; });
  std::size_t pairingCount = 0;
  for (const BaseEntry &entry : baseEntries_)
    pairingCount += lines_[entry.line].marksEnd - lines_[entry.line].marksBegin;
  attachmentLines_.reserve(pairingCount);
  std::vector<Pairing> pairings;
  for (std::size_t start = 0; start < baseEntries_.size();) {
    GlyphId base = baseEntries_[start].base;
    pairings.clear();
    std::size_t end = start;
    for (; end < baseEntries_.size() && baseEntries_[end].base == base; ++end) {
      const Line &line = lines_[baseEntries_[end].line];
      for (std::uint32_t i = line.marksBegin; i < line.marksEnd; ++i)
        pairings.push_back({lineMarks_[i], baseEntries_[end].line});
    }
    // By mark, keeping the lines' order among pairings of one mark. A base
    // line usually names a group, so its marks often come in order already.
    auto byMark = [](const Pairing &a, const Pairing &b) { return a.mark < b.mark; };
    if (!std::is_sorted(pairings.begin(), pairings.end(), byMark))
      util::radixSort(pairings, 2, [](const Pairing &pairing) { return pairing.mark; });
    if (!checkBase(base, pairings)) fine = false;
    start = end;
  }
  return fine;
}

// Walks the base's pairings and the marks side by side, both in glyph order;
// when all is well, records the line of each mark's pairing.
bool AttachmentBody::checkBase(GlyphId base, std::vector<Pairing> &pairings) {
  bool fine = true;
  std::size_t firstCount = pairings.empty() ? 0 : anchorsOf(pairings[0].line).size();
  auto reportMissing = [&](GlyphId mark) {
    preprocessor_.report(preprocessor_.position()) << "Missing attachment point for base \"" << name(base)
                                                   << "\" to mark \"" << name(mark) << "\"." << std::endl;
    fine = false;
  };
  std::size_t mark = 0;
  for (std::size_t i = 0; i < pairings.size();) {
    GlyphId pairedMark = pairings[i].mark;
    if (mark < marks_.size() && pairedMark == marks_[mark].glyph) {
      std::size_t count = anchorsOf(pairings[i].line).size();
      if (count != firstCount) {
        preprocessor_.report(preprocessor_.position())
            << "Number of anchors for base \"" << name(base) << "\" to mark \"" << name(pairedMark)
            << "\" invalid: " << count << ", should be " << firstCount << "." << std::endl;
        fine = false;
      }
      ++i;
      ++mark;
    } else if (mark < marks_.size() && marks_[mark].glyph < pairedMark) {
      reportMissing(marks_[mark].glyph);
      ++mark;
    } else {
      if (mark > 0 && i > 0 && pairedMark == pairings[i - 1].mark) {
        preprocessor_.report(preprocessor_.position()) << "Double attachment point for base \"" << name(base)
                                                       << "\" to mark \"" << name(pairedMark) << "\"." << std::endl;
      } else {
        preprocessor_.report(preprocessor_.position())
            << "Missing attachment point for mark \"" << name(pairedMark) << "\"." << std::endl;
      }
      fine = false;
      ++i;
    }
  }
  for (; mark < marks_.size(); ++mark) reportMissing(marks_[mark].glyph);
  if (!fine) return false;
  bases_.push_back(base);
  for (const Pairing &pairing : pairings) attachmentLines_.push_back(pairing.line);
  return true;
}

// Marks that every base gives equal anchors share a class. Each base splits
// the classes it treats unevenly: the marks whose anchors differ from those
// of the class's first mark move, in order, into one new class at the end,
// which the same base examines in its turn. Each class is split into all
// its groups of equal anchors at once, the groups after the first waiting
// to be placed as that examination would place them: one new class per
// examination, each examination of a new class moving the groups after it
// to the end. So every base takes time in proportion to the marks.
void AttachmentBody::computeClasses() {
  // Lines whose anchors are equal get the same number.
  std::vector<std::uint32_t> anchorNumbers(lines_.size());
  std::size_t numberCount = 0;
  {
    std::unordered_map<std::string, std::uint32_t> numbers;
    std::string key;
    for (std::uint32_t line = 0; line < lines_.size(); ++line) {
      key.clear();
      for (const Anchor &anchor : anchorsOf(line))
        key += {char(anchor.none), char(anchor.contourPoint), char(anchor.x >> 8), char(anchor.x), char(anchor.y >> 8), char(anchor.y),
                char(bool(anchor.point)), char(anchor.point.value_or(0) >> 8), char(anchor.point.value_or(0))};
      anchorNumbers[line] = numbers.try_emplace(key, std::uint32_t(numbers.size())).first->second;
    }
    numberCount = numbers.size();
  }

  classes_.assign(1, {});
  for (std::uint32_t mark = 0; mark < marks_.size(); ++mark) classes_[0].push_back(mark);
  using Group = std::vector<std::uint32_t>;
  // The groups still to be placed after a class split off by this base.
  struct Waiting {
    std::vector<Group> groups;
    std::size_t next;
  };
  std::vector<std::int32_t> groupOfNumber(numberCount, -1);
  for (std::size_t base = 0; base < bases_.size(); ++base) {
    const std::size_t existing = classes_.size();
    std::vector<Waiting> waiting;  // one per class added while this base is examined
    for (std::size_t c = 0; c < classes_.size(); ++c) {
      if (c >= existing) {
        Waiting rest = std::move(waiting[c - existing]);
        if (rest.next == rest.groups.size()) continue;
        classes_.push_back(std::move(rest.groups[rest.next++]));
        waiting.push_back(std::move(rest));
        continue;
      }
      // Most bases treat most classes evenly: those are left as they are
      // without gathering groups.
      const std::uint32_t *lines = &attachmentLines_[base * marks_.size()];
      std::uint32_t firstNumber = anchorNumbers[lines[classes_[c][0]]];
      if (std::all_of(classes_[c].begin() + 1, classes_[c].end(),
                      [&](std::uint32_t mark) { return anchorNumbers[lines[mark]] == firstNumber; }))
        continue;
      std::vector<Group> groups;
      for (std::uint32_t mark : classes_[c]) {
        std::uint32_t number = anchorNumbers[lines[mark]];
        if (groupOfNumber[number] < 0) {
          groupOfNumber[number] = std::int32_t(groups.size());
          groups.emplace_back();
        }
        groups[std::size_t(groupOfNumber[number])].push_back(mark);
      }
      for (const Group &group : groups) groupOfNumber[anchorNumbers[lines[group[0]]]] = -1;
      classes_[c] = std::move(groups[0]);
      classes_.push_back(std::move(groups[1]));
      waiting.push_back({std::move(groups), 2});
    }
  }
}

void AttachmentBody::compile(Lookup &lookup) {
  computeClasses();
  auto classCount = std::uint16_t(classes_.size());
  std::vector<std::uint16_t> classOfMark(marks_.size());
  for (std::size_t c = 0; c < classes_.size(); ++c)
    for (std::uint32_t mark : classes_[c]) classOfMark[mark] = std::uint16_t(c);

  std::vector<MarkAttachment> marks;
  for (std::size_t i = 0; i < marks_.size(); ++i)
    marks.push_back(
        {marks_[i].glyph, classOfMark[i], anchorTables_.write(anchorsOf(marks_[i].line)[0], marks_[i].glyph)});
  // Each base's anchors by component and class. A base or a mark that
  // takes marks has one component.
  std::vector<LigatureAttachment> bases;
  for (std::size_t base = 0; base < bases_.size(); ++base) {
    LigatureAttachment attachment{bases_[base], {}};
    std::size_t componentCount = lookup.type == LookupType::MarkLigPos ? anchorsOf(base, 0).size() : 1;
    for (std::size_t component = 0; component < componentCount; ++component) {
      auto &anchors = attachment.components.emplace_back();
      for (const auto &members : classes_)
        anchors.push_back(anchorTables_.write(anchorsOf(base, members[0])[component], attachment.glyph));
    }
    bases.push_back(std::move(attachment));
  }

  auto writeSubtable = [&](std::span<const MarkAttachment> someMarks, std::span<const LigatureAttachment> someBases,
                           std::uint16_t someClassCount) {
    if (lookup.type == LookupType::MarkLigPos) return writeMarkLigPos(someMarks, someBases, someClassCount);
    std::vector<BaseAttachment> plain;
    plain.reserve(someBases.size());
    for (const LigatureAttachment &base : someBases) plain.push_back({base.glyph, base.components[0]});
    return lookup.type == LookupType::MarkMarkPos ? writeMarkMarkPos(someMarks, plain, someClassCount)
                                                  : writeMarkBasePos(someMarks, plain, someClassCount);
  };
  // The bytes a base adds to a subtable, with its anchors not in `distinct`.
  auto baseSize = [&](const LigatureAttachment &base, DistinctAnchors &distinct) {
    return lookup.type == LookupType::MarkLigPos ? ligatureAttachSize(base, distinct)
                                                 : baseRecordSize(base.components[0], distinct);
  };

  // The marks of classes first .. end-1, renumbered from 0, and every base
  // with the anchors it gives them. A range of all classes takes the bases
  // as they are; another holds its own, which `bases` views (a vector keeps
  // its elements where they are when it is moved).
  struct ClassRange {
    std::vector<MarkAttachment> marks;
    std::vector<LigatureAttachment> ownBases;
    std::span<const LigatureAttachment> bases;
    std::uint16_t classCount;
  };
  auto classRange = [&](std::size_t first, std::size_t end) {
    ClassRange range{{}, {}, bases, std::uint16_t(end - first)};
    for (const MarkAttachment &mark : marks)
      if (mark.markClass >= first && mark.markClass < end)
        range.marks.push_back({mark.glyph, std::uint16_t(mark.markClass - first), mark.anchor});
    if (first == 0 && end == classCount) return range;
    range.ownBases.reserve(bases.size());
    for (const LigatureAttachment &base : bases) {
      LigatureAttachment &some = range.ownBases.emplace_back(LigatureAttachment{base.glyph, {}});
      for (const auto &anchors : base.components)
        some.components.emplace_back(anchors.begin() + std::ptrdiff_t(first), anchors.begin() + std::ptrdiff_t(end));
    }
    range.bases = range.ownBases;
    return range;
  };

  // The subtables of a range of classes. Bases too many for one subtable go
  // into several, each for a range of bases with all the marks, which attach
  // as one. Anchors of equal bytes count once, as the layout may share them;
  // a contour-point anchor's bytes hold its glyph until its point is known,
  // so it counts once for each glyph.
  auto appendClasses = [&](std::size_t first, std::size_t end) {
    ClassRange range = classRange(first, end);
    std::size_t marksSize = markAttachmentHeaderSize;
    for (const MarkAttachment &mark : range.marks) marksSize += markRecordSize(mark);
    DistinctAnchors distinct;
    appendWithinOffsetReach(
        lookup.subtables, range.bases.size(), marksSize,
        [&](std::size_t base, bool opensRange) {
          if (opensRange) distinct.clear();
          return baseSize(range.bases[base], distinct);
        },
        [&](std::size_t begin, std::size_t stop) {
          return writeSubtable(range.marks, range.bases.subspan(begin, stop - begin), range.classCount);
        });
  };

  // Classes whose marks, with the anchors one base gives them, are too many
  // for one subtable go into several subtables, each for a range of
  // classes, whose marks differ and so attach as one. A range of classes
  // needs a subtable with one base at least: a base's record without
  // anchors, then for each class its marks and the anchors of the base that
  // gives it the most bytes, each anchor counted.
  std::vector<std::size_t> classSizes(classCount);
  for (const MarkAttachment &mark : marks) classSizes[mark.markClass] += markRecordSize(mark);
  for (std::uint16_t c = 0; c < classCount; ++c) {
    std::size_t largest = 0;
    for (const LigatureAttachment &base : bases) largest = std::max(largest, classAnchorsSize(base, c));
    classSizes[c] += largest;
  }
  LigatureAttachment anchorless{0, {}};
  anchorless.components.emplace_back();
  DistinctAnchors none;
  appendWithinOffsetReach(
      lookup.subtables, classCount, markAttachmentHeaderSize + baseSize(anchorless, none),
      [&](std::size_t c, bool) { return classSizes[c]; },
      [&](std::size_t first, std::size_t end) {
        ClassRange range = classRange(first, end);
        return writeSubtable(range.marks, range.bases, range.classCount);
      },
      appendClasses);
}

}  // namespace

void parseMarkAttachmentBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup,
                             LookupCompilation &compilation, const util::String &firstKeyword) {
  lookup.table = LayoutTable::GPOS;
  PreprocessorPosition bodyPosition = preprocessor.position();
  bool closed = false;
  AttachmentBody attachment(preprocessor, font, compilation);
  try {
    closed = attachment.readLines(firstKeyword, groups, lookup);
    if (!attachment.hasMarks()) {
      preprocessor.report(bodyPosition) << "No mark anchors in mark attachment lookup." << std::endl;
      throw bodyPosition;
    }
    if (!attachment.hasBases()) {
      preprocessor.report(bodyPosition) << "No base glyph anchors in mark attachment lookup." << std::endl;
      throw bodyPosition;
    }
    if (attachment.check()) attachment.compile(lookup);
  } catch (const PreprocessorPosition &thrown) {
    preprocessor.report(thrown) << "Unknown attachment format." << std::endl;
    if (!closed) skipToClosingBrace(preprocessor);
  }
}
