/*
 * Keeps a font's tables in a vector sorted by tag, so that lookup, insertion and removal each
 * start with the binary search in lowerBound, and the public table methods open a FontContextGuard
 * so that their exceptions name the font. readTables parses the header and the table directory,
 * checks each table's position against the file size and its neighbours, and wraps each table's
 * bytes in a RawTable before merging all of them into the list. writeFile asks each table for its
 * data, lays the data out in a fixed tag priority at 4-byte aligned offsets, fills in the
 * directory once the offsets are known, and last sets head's checkSumAdjustment from the checksum
 * of the whole file. Problems that do not stop the work go to warning() as Exception objects.
 */
#include "sfnt/FontFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_set>

#include "sfnt/AtomicFile.h"
#include "sfnt/Block.h"
#include "util/OverflowException.h"

namespace OpenType {

namespace {

// The head adjustment is set so that the header's checksum plus every table's checksum sums,
// modulo 2^32, to this value.
constexpr std::uint32_t checksumMagic = 0xB1B0AFBA;
// Bytes in the fixed header (version, numTables and three 16-bit search fields) and in one
// directory entry (tag, checksum, offset, length).
constexpr std::uint32_t headerSize = 12;
constexpr std::uint32_t entrySize = 16;

// Where a table's data goes in the file; equal priorities keep tag order.
int dataPriority(Tag tag) {
  // The index in this list is the priority. Any tag not listed gets 100 and so follows all listed
  // ones; for example 'cmap' gets 8 and goes before 'glyf' at 13.
  static constexpr Tag order[] = {"head", "hhea", "maxp", "OS/2", "hmtx", "LTSH", "VDMX",
                                  "hdmx", "cmap", "fpgm", "prep", "cvt ", "loca", "glyf",
                                  "kern", "name", "post", "gasp", "PCLT", "DSIG"};
  for (int i = 0; i < int(std::size(order)); ++i)
    if (order[i] == tag) return i;
  return 100;
}

util::String quoted(Tag tag) { return "'" + tag.text() + "'"; }

util::String noTableMessage(Tag tag) { return "No " + quoted(tag) + " table was found"; }

util::String duplicateMessage(Tag tag) { return "There is already a " + quoted(tag) + " table"; }

}  // namespace

FontFile::FontFile() = default;

FontFile::~FontFile() = default;

// The Exception is built here, so it copies whatever font and activity guards are active at the
// call.
void FontFile::reportWarning(util::String message) {
  warning(util::makeCounted<Exception>(std::move(message)));
}

// A binary search, valid only because tables_ stays sorted by tag: single insertions go to the
// position found here, and adoptTables sorts again after a bulk append.
std::vector<FontFile::Entry>::iterator FontFile::lowerBound(Tag tag) {
  return std::lower_bound(tables_.begin(), tables_.end(), tag,
                          [](const Entry &entry, Tag key) { return entry.tag < key; });
}

std::vector<Tag> FontFile::tags() const {
  std::vector<Tag> result;
  result.reserve(tables_.size());
  for (const Entry &entry : tables_) result.push_back(entry.tag);
  return result;
}

util::CountedPointer<Table> FontFile::getTable(Tag tag, bool required) {
  // The guard makes a thrown "No ... table" message name this font.
  FontContextGuard font(*this);
  auto found = lowerBound(tag);
  if (found != tables_.end() && found->tag == tag) return found->table;
  if (required) throw Exception(noTableMessage(tag));
  return nullptr;
}

bool FontFile::addTable(util::CountedPointer<Table> table, bool required) {
  FontContextGuard font(*this);
  Tag tag = table->tag();
  auto position = lowerBound(tag);
  // A tag already taken leaves the existing table in place.
  if (position != tables_.end() && position->tag == tag) {
    if (required) throw Exception(duplicateMessage(tag));
    return false;
  }
  tables_.insert(position, Entry{tag, std::move(table)});
  return true;
}

bool FontFile::removeTable(Tag tag, bool required) {
  FontContextGuard font(*this);
  auto found = lowerBound(tag);
  if (found == tables_.end() || found->tag != tag) {
    if (required) throw Exception(noTableMessage(tag));
    return false;
  }
  tables_.erase(found);
  return true;
}

bool FontFile::replaceTable(util::CountedPointer<Table> table, bool required) {
  FontContextGuard font(*this);
  Tag tag = table->tag();
  auto position = lowerBound(tag);
  if (position != tables_.end() && position->tag == tag) {
    // Replaced in place, so the tag and the sorted position stay the same.
    position->table = std::move(table);
    return true;
  }
  if (required) throw Exception(noTableMessage(tag));
  // Inserting at the lower bound keeps the list sorted.
  tables_.insert(position, Entry{tag, std::move(table)});
  return false;
}

void FontFile::readTables(const util::String &fileName) {
  // Stored first, so fileName() reports this name even when reading then fails.
  fileName_ = fileName;
  FontContextGuard font(*this);
  ActivityGuard activity("reading from file");

  // A directory opens like a file, but cannot be read as one.
  std::error_code error;
  if (std::filesystem::is_directory(fileName.toStdString(), error))
    throw Exception("Could not open file");
  std::ifstream file(fileName.toStdString(), std::ios::binary);
  if (!file.is_open()) throw Exception("Could not open file");

  // Tables join the list all at once, so that a long directory costs one
  // sort rather than one insertion each; on failure those read so far stay.
  std::vector<Entry> read;
  try {
    readDirectoryAndTables(file, read);
  } catch (...) {
    adoptTables(read);
    throw;
  }
  adoptTables(read);
}

void FontFile::adoptTables(std::vector<Entry> &read) {
  tables_.insert(tables_.end(), std::make_move_iterator(read.begin()),
                 std::make_move_iterator(read.end()));
  // Duplicate tags are rejected while reading, so the tags are unique here and an unstable sort
  // still gives one definite order.
  std::sort(tables_.begin(), tables_.end(),
            [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
}

namespace {

// What a file of another kind is, and what to do with it.
util::String unknownVersion(std::uint32_t version) {
  // A recognised signature gets a message saying what to do with the file; any other value is
  // reported in hexadecimal.
  switch (version) {
    case 0x774F4646:  // 'wOFF'
      return "The file is a WOFF web font; Ligrex reads OpenType fonts: decompress it into a .ttf or .otf font "
             "first";
    case 0x774F4632:  // 'wOF2'
      return "The file is a WOFF2 web font; Ligrex reads OpenType fonts: decompress it into a .ttf or .otf font "
             "first";
    case 0x74746366:  // 'ttcf'
      return "The file is a font collection ('ttcf'); Ligrex reads one font: extract the font from the collection "
             "into a .ttf or .otf file first";
    default:
      return "Unknown sfnt version: " + util::String::number(version, 16);
  }
}

}  // namespace

void FontFile::readDirectoryAndTables(std::istream &file, std::vector<Entry> &read) {
  // Lengths are checked against the file's size before anything of that
  // size is allocated.
  file.seekg(0, std::ios::end);
  // The end position is the file size, which bounds every table's offset plus length below.
  std::streamoff end = file.tellg();
  file.seekg(0, std::ios::beg);
  if (end < 0 || !file) throw Exception("Could not read file");
  std::uint64_t fileSize = std::uint64_t(end);

  BlockReader header(util::makeCounted<Block>(file, headerSize));
  std::uint32_t version = header.readUInt32();
  // Only the two outline versions are accepted. Only the version and numTables are read from the
  // header; the three search fields are not, since the directory is scanned in order.
  if (version != trueTypeOutlines && version != cffOutlines) throw Exception(unknownVersion(version));
  sfntVersion_ = version;
  std::uint16_t numTables = header.readUInt16();

  struct DirectoryEntry {
    Tag tag;
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::vector<DirectoryEntry> directory;
  directory.reserve(numTables);
  // The whole directory, numTables times 16 bytes, is read as one block.
  BlockReader entries(util::makeCounted<Block>(file, std::uint32_t(numTables) * entrySize));
  Tag previous;
  for (unsigned i = 0; i < numTables; ++i) {
    Tag tag = entries.readTag();
    // An out-of-order tag is only warned about; adoptTables sorts the list anyway.
    if (!(previous < tag)) reportWarning("Tag " + tag.text() + " not in alphabetical order");
    entries.skip(4);  // checkSum, never verified
    std::uint32_t offset = entries.readUInt32();
    std::uint32_t length = entries.readUInt32();
    directory.push_back({tag, offset, length});
    previous = tag;
  }
  // With the entries sorted by offset, each table only has to be checked against the one before
  // it. The sort is stable, so equal offsets keep directory order.
  std::stable_sort(
      directory.begin(), directory.end(),
      [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.offset < b.offset; });

  std::unordered_set<std::uint32_t> seen;
  seen.reserve(numTables);
  // The first byte a table may start at: at first the end of the directory, later the end of the
  // previous table.
  std::uint64_t expected = headerSize + std::uint64_t(numTables) * entrySize;
  const DirectoryEntry *predecessor = nullptr;
  for (const DirectoryEntry &entry : directory) {
    if (entry.offset < expected) {
      if (predecessor == nullptr)
        throw Exception("OpenType table " + quoted(entry.tag) + " overlaps the table directory");
      throw Exception("OpenType tables " + quoted(predecessor->tag) + " and " + quoted(entry.tag) +
                      " overlap");
    }
    // Rounded up to a multiple of 4 before the gap test, so up to three padding bytes do not count
    // as a gap. Example: a table ending at 101 gives 104; a next table at 104 draws no warning,
    // one at 108 does.
    expected = (expected + 3) & ~std::uint64_t(3);
    if (expected < entry.offset) {
      if (predecessor == nullptr)
        reportWarning("Gap between the table directory and OpenType table " + quoted(entry.tag));
      else
        reportWarning("Gap between OpenType tables " + quoted(predecessor->tag) + " and " +
                      quoted(entry.tag));
    }

    // The sum is taken in 64 bits so it cannot wrap, and it is checked before a block of that
    // length is read.
    if (std::uint64_t(entry.offset) + entry.length > fileSize)
      throw Exception("Could not read file");
    file.seekg(std::streamoff(entry.offset), std::ios::beg);
    if (!file) throw Exception("Could not read file");
    auto bytes = util::makeCounted<Block>(file, entry.length);

    // seen catches a tag repeated within this file. tables_ is searched for tags held from an
    // earlier read, because the entries in read are not in tables_ yet.
    bool present = !seen.insert(entry.tag.value()).second;
    if (!present) {
      auto found = lowerBound(entry.tag);
      present = found != tables_.end() && found->tag == entry.tag;
    }
    if (present) throw Exception(duplicateMessage(entry.tag));
    read.push_back(
        Entry{entry.tag, util::makeCounted<RawTable>(this, entry.tag, std::move(bytes))});

    // The unrounded end, which the next table's overlap test compares against; the rounding
    // happens on the next pass.
    expected = std::uint64_t(entry.offset) + entry.length;
    // Points into directory, which is not changed while this loop runs.
    predecessor = &entry;
  }
}

void FontFile::writeFile(const util::String &fileName) {
  FontContextGuard font(*this);
  ActivityGuard activity("writing tables to file \"" + fileName + "\"");

  // numTables is a 16-bit field in the header.
  if (tables_.size() > 0xFFFF)
    throw Exception("Too many tables: " + util::String::number(tables_.size()) +
                    "; at most 65535 fit");
  std::uint16_t numTables = std::uint16_t(tables_.size());
  // power becomes the largest power of two not above numTables, and entrySelector its base-2
  // logarithm. searchRange is 16 * power, and the last field is the rest of 16 * numTables.
  // Example: 20 tables give power 16, entrySelector 4, searchRange 256 and 320 - 256 = 64. Zero
  // tables give 0 for all three fields.
  std::uint16_t power = 1, entrySelector = 0;
  while (power * 2u <= numTables) {
    power = std::uint16_t(power * 2);
    ++entrySelector;
  }
  std::uint16_t searchRange = numTables == 0 ? 0 : std::uint16_t(16 * power);
  if (numTables == 0) entrySelector = 0;

  auto header = util::makeCounted<Block>();
  BlockWriter writer(header);
  writer.writeUInt32(sfntVersion_);
  writer.writeUInt16(numTables);
  writer.writeUInt16(searchRange);
  writer.writeUInt16(entrySelector);
  writer.writeUInt16(std::uint16_t(16 * numTables - searchRange));

  struct Record {
    Tag tag;
    util::CountedPointer<Block> data;
    // A copy of the header writer, positioned at this table's directory slot; the slot is filled
    // once the data's offset is known.
    BlockWriter entry;
    std::uint32_t checksum;
    int priority;
  };
  std::vector<Record> records;
  records.reserve(numTables);
  std::uint32_t total = 0;
  // tables_ is in tag order, so the directory slots come out sorted by tag while the data goes in
  // priority order.
  for (const Entry &table : tables_) {
    Tag tag = table.table->tag();
    util::CountedPointer<Block> data;
    // A value too large for its field carries no text: the table it was
    // meant for is named here.
    try {
      data = table.table->data();
    } catch (const util::overflow_exception &) {
      throw Exception("A value does not fit its field in the " + quoted(tag) + " table");
    }
    if (tag == Tag("head") && data->size() >= 12) {
      // The adjustment is summed as zero and written into a copy, so that
      // a head table kept raw is neither miscounted nor altered.
      data = util::makeCounted<Block>(data->bytes(), data->size());
      BlockWriter(data, 8).writeUInt32(0);
    }
    std::uint32_t checksum = data->checksum();
    // The unsigned sum wraps modulo 2^32, which is what the checksum arithmetic uses.
    total += checksum;
    records.push_back({tag, std::move(data), writer, checksum, dataPriority(tag)});
    writer.advance(entrySize);
  }
  // A stable sort, so tables of equal priority, such as all unlisted tags, keep tag order in the
  // data.
  std::stable_sort(records.begin(), records.end(),
                   [](const Record &a, const Record &b) { return a.priority < b.priority; });

  // The data starts right after the directory.
  std::uint64_t offset = headerSize + std::uint64_t(numTables) * entrySize;
  util::CountedPointer<Block> head;
  for (Record &record : records) {
    // Checked before the offset is narrowed into its 32-bit field.
    if (offset > 0xFFFFFFFFu)
      throw Exception("Offset of the " + quoted(record.tag) +
                      " table does not fit in 32 bits: " + util::String::number(offset));
    record.entry.writeTag(record.tag);
    record.entry.writeUInt32(record.checksum);
    record.entry.writeUInt32(std::uint32_t(offset));
    record.entry.writeUInt32(record.data->size());
    // The next offset is this size rounded up to a multiple of 4; for example, 53 bytes move it on
    // by 56.
    offset += (std::uint64_t(record.data->size()) + 3) & ~std::uint64_t(3);
    // Keeps the zeroed head copy made above, which receives the adjustment.
    if (record.tag == Tag("head") && record.data->size() >= 12) head = record.data;
  }
  // The directory is complete now; with it the total covers the whole file.
  if (head) {
    // Only now does the header block hold every directory entry, so its checksum can be added.
    total += header->checksum();
    // Written into the copy after that copy's own checksum was taken with zero at offset 8, so the
    // checksum in the directory entry stays as computed.
    BlockWriter(head, 8).writeUInt32(checksumMagic - total);
  }

  AtomicFile file(fileName);
  // offset now holds the end of the last table's padded data, which is the size of the file.
  file.reserve(offset);
  header->writeTo(file.stream(), 4);
  for (Record &record : records) record.data->writeTo(file.stream(), 4);
  // An exception thrown anywhere above skips this commit.
  file.commit();
}

}  // namespace OpenType
