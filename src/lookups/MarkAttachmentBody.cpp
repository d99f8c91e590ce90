/*
 * Reads the mark and base lines of a mark attachment lookup and compiles them into one
 * MarkBasePos, MarkLigPos or MarkMarkPos subtable. parseMarkAttachmentBody drives an
 * AttachmentBody in a fixed order: readLines collects entries, the emptiness tests and check sort
 * and validate them, and compile runs only after a passing check. compile groups the marks into
 * classes and writes the tables. Each line's anchors are stored once in lines_, and entries refer
 * to them by index. Contour-point anchors on glyphs with an outline become Format 2 tables and are
 * queued on the LookupCompilation for later point numbering.
 */
#include "lookups/MarkAttachmentBody.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphList.h"
#include "lookups/Anchor.h"
#include "lookups/MarkBasePos.h"
#include "lookups/MarkLigPos.h"
#include "lookups/MarkMarkPos.h"
#include "source/ParserPrimitives.h"
#include "util/RadixSort.h"

namespace {

using GlyphId = std::uint16_t;

// GPOS lookup type numbers: readLines requires one of them for the lookup, and compile picks its
// writer by it.
enum AttachmentType { MarkToBase = 4, MarkToLigature = 5, MarkToMark = 6 };

// position is kept for the pending point record but left out of equality, so anchors written in
// different places still compare equal in computeClasses.
struct Anchor {
  PreprocessorPosition position;
  bool contourPoint = false;
  std::int16_t x = 0;
  std::int16_t y = 0;

  bool operator==(const Anchor &other) const {
    return contourPoint == other.contourPoint && x == other.x && y == other.y;
  }
};

// "<x, y>", or "<: x, y>" for a point tied to a contour point.
Anchor parseAnchor(Preprocessor &preprocessor) {
  Anchor anchor;
  anchor.position = preprocessor.position();
  // Without "<" the anchor keeps its defaults, a plain point at 0, 0.
  if (!expectSymbol(preprocessor, "<")) return anchor;
  if (preprocessor.peek(0) == ":") {
    preprocessor.skip(1);
    anchor.contourPoint = true;
  }
  // The range given to expectNumber keeps the int16 casts lossless.
  anchor.x = std::int16_t(expectNumber(preprocessor, -32768, 32767));
  expectSymbol(preprocessor, ",");
  anchor.y = std::int16_t(expectNumber(preprocessor, -32768, 32767));
  expectSymbol(preprocessor, ">");
  return anchor;
}

// A mark glyph and the anchor of its mark line; a base glyph, a mark glyph
// and the anchors of the base line that pairs them. The anchors of a line
// are kept once, in the lines' order.
struct MarkEntry {
  GlyphId glyph;
  std::uint32_t line;
};
struct BaseEntry {
  GlyphId base;
  GlyphId mark;
  std::uint32_t line;
};

class AttachmentBody {
 public:
  AttachmentBody(Preprocessor &preprocessor, OpenType::Font &font, LookupCompilation &compilation)
      : preprocessor_(preprocessor), font_(font), compilation_(compilation) {}

  // The lines up to the closing brace; false when a line began with another
  // word, which ends the lines without the brace.
  bool readLines(util::String word, GroupTable &groups, Lookup &lookup);
  // Reports what keeps the entries from making one attachment for every base
  // and mark; false after any report.
  bool check();
  void compile(Lookup &lookup);

  bool hasMarks() const { return !marks_.empty(); }
  bool hasBases() const { return !bases_.empty(); }

 private:
  const std::vector<Anchor> &anchorsOf(const BaseEntry &entry) const { return lines_[entry.line]; }
  util::String name(GlyphId glyph) { return font_.glyph(glyph)->name(); }
  void computeClasses();
  util::CountedPointer<TableBlock> writeAnchor(const Anchor &anchor, GlyphId glyph);

  Preprocessor &preprocessor_;
  OpenType::Font &font_;
  LookupCompilation &compilation_;
  std::vector<std::vector<Anchor>> lines_;
  std::vector<MarkEntry> marks_;
  std::vector<BaseEntry> bases_;
  // After the checks: the first entry of each base, which has one entry per
  // mark in mark order.
  std::vector<std::size_t> baseStarts_;
  // Each class's marks, as places in the sorted marks.
  std::vector<std::vector<std::uint32_t>> classes_;
};

bool AttachmentBody::readLines(util::String word, GroupTable &groups, Lookup &lookup) {
  std::vector<GlyphId> first;
  std::vector<GlyphId> second;
  for (;;) {
    PreprocessorPosition linePosition = preprocessor_.position();
    if (word == "mark") {
      first.clear();
      appendGlyphList(preprocessor_, font_, groups, first);
      // A mark line keeps exactly one anchor, which compile reads as element 0.
      lines_.push_back({parseAnchor(preprocessor_)});
      for (GlyphId glyph : first) {
        marks_.push_back({glyph, std::uint32_t(lines_.size() - 1)});
        compilation_.markGlyphs.push_back({glyph, linePosition});
      }
    } else if (word == "base") {
      // "base mark" starts a mark-to-mark line; the keyword is consumed so that the glyph lists
      // follow.
      bool markToMark = preprocessor_.peek(0) == "mark";
      if (markToMark) preprocessor_.skip(1);
      first.clear();
      second.clear();
      appendGlyphList(preprocessor_, font_, groups, first);
      appendGlyphList(preprocessor_, font_, groups, second);
      std::vector<Anchor> anchors{parseAnchor(preprocessor_)};
      while (preprocessor_.peek(0) == "<") anchors.push_back(parseAnchor(preprocessor_));
      // Unless the line is mark-to-mark, the anchor count picks the type: "base f_i acute <10,500>
      // <300,500>" has two anchors, so it is MarkToLigature with one anchor per component.
      int type = markToMark ? MarkToMark : anchors.size() == 1 ? MarkToBase : MarkToLigature;
      requireLookupType(linePosition, lookup.type, type);
      lines_.push_back(std::move(anchors));
      for (GlyphId base : first) {
        if (markToMark) compilation_.markGlyphs.push_back({base, linePosition});
        // A line naming 2 bases and 3 marks adds 6 entries, all pointing at this line's anchors.
        for (GlyphId mark : second) bases_.push_back({base, mark, std::uint32_t(lines_.size() - 1)});
      }
    } else {
      // The unexpected word ends reading with the brace still unread, which the false result tells
      // the caller.
      preprocessor_.report(linePosition) << "\"base\" or \"mark\" expected instead of \"" << word << "\"."
                                         << std::endl;
      return false;
    }
    expectSymbol(preprocessor_, ";");
    word = preprocessor_.next();
    if (word == "}") return true;
  }
}

bool AttachmentBody::check() {
  // Sorting by glyph puts the marks in coverage order, so a mark given in two mark lines shows up
  // as adjacent equal glyphs.
  util::radixSort(marks_, 2, [](const MarkEntry &entry) { return entry.glyph; });
  bool fine = true;
  for (std::size_t i = 1; i < marks_.size(); ++i) {
    if (marks_[i].glyph != marks_[i - 1].glyph) continue;
    preprocessor_.report(preprocessor_.position())
        << "Double attachment point for mark \"" << name(marks_[i].glyph) << "\"." << std::endl;
    fine = false;
  }
  // The base walk below merges against the sorted marks, so it needs them free of duplicates.
  if (!fine) return false;

  // Sorting by base, then by mark, gathers each base's entries into one run whose marks follow the
  // order of marks_.
  util::radixSort(bases_, 4, [](const BaseEntry &entry) { return std::uint32_t(entry.base) << 16 | entry.mark; });
  for (std::size_t start = 0; start < bases_.size();) {
    GlyphId base = bases_[start].base;
    std::size_t end = start;
    while (end < bases_.size() && bases_[end].base == base) ++end;
    // compile runs only if every run passes, and then each run holds exactly marks_.size()
    // entries, with entry i pairing with marks_[i].
    baseStarts_.push_back(start);
    // A ligature's component count is taken from its first entry, so every entry of the base must
    // match it.
    std::size_t firstCount = anchorsOf(bases_[start]).size();
    std::size_t entry = start;
    std::size_t mark = 0;
    auto reportMissing = [&](GlyphId markGlyph) {
      preprocessor_.report(preprocessor_.position()) << "Missing attachment point for base \"" << name(base)
                                                     << "\" to mark \"" << name(markGlyph) << "\"." << std::endl;
      fine = false;
    };
    // Merge walk: with marks 1, 2, 3 and entries for marks 1 and 3, mark 1 matches, mark 2 lies
    // below entry 3 and is reported missing, then mark 3 matches.
    while (entry < end) {
      GlyphId entryMark = bases_[entry].mark;
      if (mark < marks_.size() && entryMark == marks_[mark].glyph) {
        std::size_t count = anchorsOf(bases_[entry]).size();
        if (count != firstCount) {
          preprocessor_.report(preprocessor_.position())
              << "Number of anchors for base \"" << name(base) << "\" to mark \"" << name(entryMark)
              << "\" invalid: " << count << ", should be " << firstCount << "." << std::endl;
          fine = false;
        }
        ++entry;
        ++mark;
      } else if (mark < marks_.size() && marks_[mark].glyph < entryMark) {
        reportMissing(marks_[mark].glyph);
        ++mark;
      } else {
        // An entry mark below the current mark, or past the last mark, either repeats the previous
        // entry's mark or names a glyph that no mark line declared.
        if (mark > 0 && entry > start && entryMark == bases_[entry - 1].mark) {
          preprocessor_.report(preprocessor_.position()) << "Double attachment point for base \"" << name(base)
                                                         << "\" to mark \"" << name(entryMark) << "\"." << std::endl;
        } else {
          preprocessor_.report(preprocessor_.position())
              << "Missing attachment point for mark \"" << name(entryMark) << "\"." << std::endl;
        }
        fine = false;
        ++entry;
      }
    }
    // Marks beyond this base's last entry have no anchor for it.
    for (; mark < marks_.size(); ++mark) reportMissing(marks_[mark].glyph);
    start = end;
  }
  return fine;
}

// Marks that every base gives equal anchors share a class. Each base splits
// the classes it treats unevenly: the marks whose anchors differ from those
// of the class's first mark move, in order, into one new class at the end,
// which the same base examines in its turn.
void AttachmentBody::computeClasses() {
  classes_.assign(1, {});
  for (std::uint32_t mark = 0; mark < marks_.size(); ++mark) classes_[0].push_back(mark);
  // Marks a, b, c: base X gives a and b equal anchors but c different ones, giving {a, b}, {c};
  // base Y then separates b from a, giving {a}, {c}, {b}.
  for (std::size_t baseStart : baseStarts_) {
    for (std::size_t c = 0; c < classes_.size(); ++c) {
      std::vector<std::uint32_t> &members = classes_[c];
      // By check's invariant, entry baseStart + m is this base's entry for sorted mark m; vector
      // equality also compares anchor counts.
      const std::vector<Anchor> &reference = anchorsOf(bases_[baseStart + members[0]]);
      std::vector<std::uint32_t> kept, moved;
      for (std::uint32_t mark : members)
        (anchorsOf(bases_[baseStart + mark]) == reference ? kept : moved).push_back(mark);
      if (moved.empty()) continue;
      // kept is stored before the push_back, because the push_back may reallocate classes_ and
      // invalidate members.
      members = std::move(kept);
      classes_.push_back(std::move(moved));
    }
  }
}

util::CountedPointer<TableBlock> AttachmentBody::writeAnchor(const Anchor &anchor, GlyphId glyph) {
  // A glyph without outline has no contour point to tie the anchor to.
  if (!anchor.contourPoint || font_.glyph(glyph)->isEmpty()) return writeAnchorFormat1(anchor.x, anchor.y);
  // The table is written now, with its point field still open; the queued record carries the glyph
  // and coordinates so that the contour point at x, y can be found or added later.
  PendingAnchorPoint point{anchor.position, glyph, anchor.x, anchor.y, {}};
  auto table = writeAnchorFormat2(anchor.x, anchor.y, point.pointField);
  compilation_.anchorPoints.push_back(std::move(point));
  return table;
}

void AttachmentBody::compile(Lookup &lookup) {
  computeClasses();
  auto classCount = std::uint16_t(classes_.size());
  // classOfMark inverts classes_, giving each sorted mark its class index below classCount.
  std::vector<std::uint16_t> classOfMark(marks_.size());
  for (std::size_t c = 0; c < classes_.size(); ++c)
    for (std::uint32_t mark : classes_[c]) classOfMark[mark] = std::uint16_t(c);

  std::vector<MarkAttachment> marks;
  // The marks stay in sorted glyph order, which is their coverage order.
  for (std::size_t i = 0; i < marks_.size(); ++i)
    marks.push_back({marks_[i].glyph, classOfMark[i], writeAnchor(lines_[marks_[i].line][0], marks_[i].glyph)});

  if (lookup.type == MarkToLigature) {
    std::vector<LigatureAttachment> ligatures;
    for (std::size_t baseStart : baseStarts_) {
      LigatureAttachment ligature{bases_[baseStart].base, {}};
      // check made every entry of this base share this anchor count, so it is the ligature's
      // component count.
      std::size_t componentCount = anchorsOf(bases_[baseStart]).size();
      for (std::size_t component = 0; component < componentCount; ++component) {
        auto &anchors = ligature.components.emplace_back();
        // A class's anchor is taken from its first mark; computeClasses keeps only marks with
        // equal anchors in one class.
        for (const auto &members : classes_)
          anchors.push_back(writeAnchor(anchorsOf(bases_[baseStart + members[0]])[component], ligature.glyph));
      }
      ligatures.push_back(std::move(ligature));
    }
    lookup.subtables.push_back(writeMarkLigPos(marks, ligatures, classCount));
    return;
  }

  // A mark-to-mark line gives its first anchor only.
  std::vector<BaseAttachment> bases;
  for (std::size_t baseStart : baseStarts_) {
    BaseAttachment base{bases_[baseStart].base, {}};
    for (const auto &members : classes_)
      base.anchors.push_back(writeAnchor(anchorsOf(bases_[baseStart + members[0]])[0], base.glyph));
    bases.push_back(std::move(base));
  }
  // Base and mark-to-mark lookups share the BaseArray layout and differ only in the writer.
  lookup.subtables.push_back(lookup.type == MarkToMark ? writeMarkMarkPos(marks, bases, classCount)
                                                       : writeMarkBasePos(marks, bases, classCount));
}

}  // namespace

void parseMarkAttachmentBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup,
                             LookupCompilation &compilation, const util::String &firstKeyword) {
  // Reports about an empty body point at where the body began.
  PreprocessorPosition bodyPosition = preprocessor.position();
  bool closed = false;
  AttachmentBody attachment(preprocessor, font, compilation);
  try {
    // closed records whether readLines consumed the brace, which decides whether the catch has to
    // skip to it.
    closed = attachment.readLines(firstKeyword, groups, lookup);
    if (!attachment.hasMarks()) {
      preprocessor.report(bodyPosition) << "No mark anchors in mark attachment lookup." << std::endl;
      // Throwing sends both empty-body cases to the catch, which adds a second, general report.
      throw bodyPosition;
    }
    if (!attachment.hasBases()) {
      preprocessor.report(bodyPosition) << "No base glyph anchors in mark attachment lookup." << std::endl;
      throw bodyPosition;
    }
    // When check reports anything, no subtable is added.
    if (attachment.check()) attachment.compile(lookup);
  } catch (const PreprocessorPosition &thrown) {
    preprocessor.report(thrown) << "Unknown attachment format." << std::endl;
    // Skipping to the brace leaves the reader after this lookup so that parsing can continue.
    if (!closed) skipToClosingBrace(preprocessor);
  }
}
