/*
 * Tests for OpenType::Block, a byte buffer whose capacity grows in multiples of eight, and for
 * BlockReader and BlockWriter, which move through a shared block reading and writing big-endian
 * values. The block tests cover capacity, the checksum over 32-bit words and writing to and
 * reading from streams with zero padding. The reader tests check reads in file order and that a
 * read past the end fails with the count and position without moving the reader. The writer tests
 * check that a writer grows its block, that copies of a writer fill fields left behind, and that
 * alignment writes zeros.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "sfnt/Block.h"
#include "sfnt/Exception.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::bytes;
using fixture::errorText;
using fixture::hex;
using OpenType::Block;
using OpenType::BlockReader;
using OpenType::BlockWriter;
using util::CountedPointer;
using util::makeCounted;

TEST(Block, CapacityIsTheSizeRoundedToEightAndGrowsByDoublingFromEight) {
  struct Case {
    std::uint32_t size, capacity;
  } cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {54, 56}};
  for (auto [size, capacity] : cases) {
    Block block(size);
    EXPECT_EQ(block.size(), size);
    EXPECT_EQ(block.capacity(), capacity) << size;
  }
  EXPECT_EQ(Block(0).bytes(), nullptr);

  Block block(bytes("0102 03").data(), 3);
  // Reserving past the capacity doubles from eight: 9 needs 16, and 33 needs 16 doubled to 32 and
  // then to 64. Shrinking with resize keeps the capacity.
  block.reserve(9);
  EXPECT_EQ(block.capacity(), 16u);
  block.reserve(33);
  EXPECT_EQ(block.capacity(), 64u);
  block.resize(2);
  EXPECT_EQ(block.capacity(), 64u);
  EXPECT_EQ(hex(block), "0102");
}

TEST(Block, ChecksumSumsBigEndianWordsAsIfPaddedWithZeros) {
  struct Case {
    const char *bytes;
    std::uint32_t checksum;
  } cases[] = {{"", 0},
               {"0102 0304 05", 0x06020304},
               {"FFFF FFFF 0000 0002", 1},
               {"0000 0001 FFFF FFFF 0000 0003", 3}};
  for (auto [text, checksum] : cases) {
    auto block = fixture::block(bytes(text));
    EXPECT_EQ(block->checksum(), checksum) << text;
    EXPECT_EQ(hex(block), text);  // the padding is not part of the block
  }
}

TEST(Block, WritesToAStreamPaddedWithZeros) {
  std::ostringstream stream;
  // Five bytes padded to a multiple of four become eight, and an empty block adds nothing.
  fixture::block(bytes("0102 0304 05"))->writeTo(stream, 4);
  Block().writeTo(stream, 4);
  EXPECT_EQ(hex(stream.str()), "0102 0304 0500 0000");

  // A stream that takes three bytes and no more.
  struct Refusing : std::streambuf {
    int room = 3;
    // After three bytes overflow returns eof, so the stream fails partway through the four bytes
    // and writeTo throws.
    int_type overflow(int_type byte) override { return room-- > 0 ? byte : traits_type::eof(); }
  } refusing;
  std::ostream full(&refusing);
  EXPECT_EQ(errorText([&] { fixture::block(bytes("0102 0304"))->writeTo(full, 4); }),
            "Could not write file.");
}

TEST(Block, ReadsFromAStreamOrFailsWhenItIsShort) {
  std::istringstream stream(bytes("0102 0304 0506"));
  // Only four of the six bytes are read, so the second block of four finds just two left and
  // fails.
  Block block(stream, 4);
  EXPECT_EQ(hex(block), "0102 0304");
  EXPECT_EQ(errorText([&] { Block rest(stream, 4); }), "Could not read file.");
}

TEST(BlockReader, ReadsBigEndianValuesAndTagsInFileOrder) {
  BlockReader reader(
      fixture::block(bytes("01 0203 0405 0607 0809 0A0B 0C0D 0E0F 10 6865 6164 FFFE 4142")));
  EXPECT_EQ(reader.readUInt8(), 0x01);
  EXPECT_EQ(reader.readUInt16(), 0x0203);
  EXPECT_EQ(reader.readUInt32(), 0x04050607u);
  EXPECT_EQ(reader.readUInt64(), 0x08090A0B0C0D0E0Full);
  // The skipped byte is 0x10. "FFFE" then reads as -2 because readInt16 is signed.
  reader.skip(1);
  EXPECT_EQ(reader.readTag(), OpenType::Tag("head"));
  EXPECT_EQ(reader.readInt16(), -2);
  BlockReader copy = reader;
  EXPECT_EQ(reader.readString(2), util::String("AB"));
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(reader - copy, 2);
  EXPECT_EQ(hex(copy.readBlock(2)), "4142");
  EXPECT_EQ(copy.readString(0), util::String());
  EXPECT_EQ(copy.readBlock(0)->size(), 0u);
}

TEST(BlockReader, ReadPastTheEndFailsNamingCountAndPositionAndStays) {
  auto twelve = fixture::block(std::string(12, '\0'));
  struct Case {
    std::uint32_t start;
    std::function<void(BlockReader &)> read;
    const char *message;
  } cases[] = {
      {10, [](BlockReader &r) { r.readUInt32(); },
       "Bounds checking error while reading 4 bytes from position 10."},
      {12, [](BlockReader &r) { r.readUInt8(); },
       "Bounds checking error while reading 1 byte from position 12."},
      {8, [](BlockReader &r) { r.readUInt64(); },
       "Bounds checking error while reading 8 bytes from position 8."},
      {11, [](BlockReader &r) { r.readTag(); },
       "Bounds checking error while reading 4 bytes from position 11."},
      {2, [](BlockReader &r) { r.skip(11); },
       "Bounds checking error while reading 11 bytes from position 2."},
      {9, [](BlockReader &r) { r.readString(4); },
       "Bounds checking error while reading 4 bytes from position 9."},
      {0, [](BlockReader &r) { r.readBlock(0xFFFFFFFF); },
       "Bounds checking error while reading 4294967295 bytes from position 0."},
      // A reader moved past the end by + fails on its first read.
      {20, [](BlockReader &r) { r.readUInt16(); },
       "Bounds checking error while reading 2 bytes from position 20."},
      {0xFFFFFFFF, [](BlockReader &r) { r.readUInt16(); },
       "Bounds checking error while reading 2 bytes from position 4294967295."},
  };
  for (const Case &test : cases) {
    // Adding to a reader moves it without any check, even to 0xFFFFFFFF, where position plus two
    // would pass 32 bits. Only the read fails, and the position stays at start.
    BlockReader reader = BlockReader(twelve) + test.start;
    EXPECT_EQ(errorText([&] { test.read(reader); }), test.message);
    EXPECT_EQ(reader.position(), test.start);
  }

  BlockReader three(fixture::block(bytes("0102 03")));
  EXPECT_EQ(three.readUInt16(), 0x0102);
  EXPECT_EQ(errorText([&] { three.readUInt16(); }),
            "Bounds checking error while reading 2 bytes from position 2.");
}

TEST(BlockWriter, GrowsItsBlockAndOverwritesWhereItStands) {
  auto block = makeCounted<Block>();
  BlockWriter writer(block);
  writer.writeUInt32(0x01020304);
  EXPECT_EQ(block->size(), 4u);
  EXPECT_EQ(block->capacity(), 8u);
  // The copy stays at position 4 and later fills the two bytes that advance skips.
  BlockWriter placeholder = writer;
  writer.advance(2);
  writer.writeUInt16(0xABCD);
  EXPECT_EQ(block->size(), 8u);
  placeholder.writeUInt16(0x0607);
  // The writer stands at 8 and the placeholder at 6.
  EXPECT_EQ(writer - placeholder, 2);
  writer.writeUInt8(0xEE);
  writer.writeInt16(-2);
  writer.writeUInt64(0x1122334455667788ull);
  writer.writeTag("cvt ");
  writer.writeString("ab");
  writer.writeString(util::String().view());
  writer.writeBlock(*fixture::block(bytes("F00D")));
  writer.writeBlock(Block());
  EXPECT_EQ(hex(block), "0102 0304 0607 ABCD EEFF FE11 2233 4455 6677 8863 7674 2061 62F0 0D");
  // The block holds 31 bytes, and 16 doubled to 32 fits them.
  EXPECT_EQ(block->capacity(), 32u);
}

TEST(BlockWriter, AlignWritesZerosUpToTheNextMultiple) {
  auto block = fixture::block(bytes("FFFF FFFF FFFF FFFF FFFF"));
  // The writer starts at 6, so the first align(4) zeroes bytes 6 and 7, and the second, already at
  // 8, writes nothing.
  BlockWriter writer(block, 6);
  writer.align(4);
  EXPECT_EQ(writer.position(), 8u);
  writer.align(4);
  EXPECT_EQ(writer.position(), 8u);
  EXPECT_EQ(hex(block), "FFFF FFFF FFFF 0000 FFFF");
  (writer + 1).align(8);
  EXPECT_EQ(hex(block), "FFFF FFFF FFFF 0000 FF00 0000 0000 0000");
}

TEST(BlockWriter, WritingABlockIntoItselfCopiesItsOldBytes) {
  auto block = fixture::block(bytes("0102 0304 0506 0708"));
  BlockWriter writer(block, 8);
  // The block grows during the write, yet the bytes appended are the eight it held before the
  // write.
  writer.writeBlock(*block);
  EXPECT_EQ(hex(block), "0102 0304 0506 0708 0102 0304 0506 0708");
}
