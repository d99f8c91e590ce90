#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "sfnt/Exception.h"
#include "sfnt/Table.h"
#include "sfnt/Tag.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {

// The sfnt container: at most one table per tag, read from an OpenType font
// file and written back with a fresh directory and checksums. It knows the
// file format but nothing of what is inside the tables.
class FontFile {
 public:
  // The sfnt versions read: TrueType outlines (glyf) or CFF outlines ('OTTO').
  static constexpr std::uint32_t trueTypeOutlines = 0x00010000;
  static constexpr std::uint32_t cffOutlines = 0x4F54544F;

  FontFile();
  FontFile(const FontFile &) = delete;
  FontFile &operator=(const FontFile &) = delete;
  virtual ~FontFile();

  // Writes every table; the target is replaced only once all of it was written.
  virtual void writeFile(const util::String &fileName);
  // Takes a problem that does not stop the work.
  virtual void warning(util::CountedPointer<Exception> warning) = 0;

  // Reads every table of the file into a RawTable.
  void readTables(const util::String &fileName);
  // The name given to the last readTables; empty before.
  const util::String &fileName() const noexcept { return fileName_; }
  // The sfnt version read, which the file is written with; TrueType
  // outlines' before anything was read.
  std::uint32_t sfntVersion() const noexcept { return sfntVersion_; }

  // Absent tables fail with "No '...' table was found" when required and
  // give an empty reference otherwise.
  util::CountedPointer<Table> getTable(Tag tag, bool required);
  // False when the tag is taken and not required (which fails otherwise).
  bool addTable(util::CountedPointer<Table> table, bool required);
  // False when absent and not required (which fails otherwise).
  bool removeTable(Tag tag, bool required);
  // True when a table with the same tag was replaced. Otherwise fails when
  // required, or adds the table and returns false.
  bool replaceTable(util::CountedPointer<Table> table, bool required);

  // The tags of all tables, in ascending order.
  std::vector<Tag> tags() const;

 private:
  struct Entry {
    Tag tag;
    util::CountedPointer<Table> table;
  };

  // The first entry whose tag is not less than the given one.
  std::vector<Entry>::iterator lowerBound(Tag tag);
  void reportWarning(util::String message);
  // Reads into read, checking the tags against those already present.
  void readDirectoryAndTables(std::istream &file, std::vector<Entry> &read);
  // Merges tables of tags not yet present into the sorted list.
  void adoptTables(std::vector<Entry> &read);

  std::vector<Entry> tables_;
  util::String fileName_;
  std::uint32_t sfntVersion_ = trueTypeOutlines;
};

}  // namespace OpenType
