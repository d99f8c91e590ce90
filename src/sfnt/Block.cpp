/*
 * Implements the byte buffer, its bounds-checked reader and its growing writer. Capacities are
 * rounded up to a multiple of 8 and capped at largestCapacity, so a growing block doubles from 8
 * and its size never passes a 32-bit count. Writers reach reserve through place and grow whenever
 * a write ends past the capacity. padTo zeroes the tail past the size, so checksum and writeTo
 * work on whole words or aligned runs without the caller padding first.
 */
#include "sfnt/Block.h"

#include <bit>
#include <cstring>
#include <istream>
#include <ostream>

#include "sfnt/Exception.h"
#include "util/OverflowException.h"

namespace OpenType {

namespace {

// The largest multiple of 8 that fits 32 bits, so rounding a size up to 8 never wraps.
constexpr std::uint32_t largestCapacity = 0xFFFFFFF8u;

// Rounds up to a multiple of 8: 13 becomes 16 and 0 stays 0, so an empty block allocates nothing
// and its data stays null.
std::uint32_t roundedCapacity(std::uint32_t size) {
  // Checked before adding 7, which would wrap for sizes above this limit.
  if (size > largestCapacity) throw util::overflow_exception();
  return (size + 7) & ~std::uint32_t(7);
}

}  // namespace

Block::Block(std::uint32_t size) : capacity_(roundedCapacity(size)), size_(size) {
  if (capacity_ == 0) return;
  data_.reset(new std::uint8_t[capacity_]);
  std::memset(data_.get(), 0, capacity_);
}

Block::Block(const void *bytes, std::uint32_t size)
    : capacity_(roundedCapacity(size)), size_(size) {
  if (capacity_ == 0) return;
  data_.reset(new std::uint8_t[capacity_]);
  // Only size bytes are copied; padTo zeroes the rest of the capacity before a checksum or a write
  // reads it.
  std::memcpy(data_.get(), bytes, size);
}

Block::Block(std::istream &stream, std::uint32_t size)
    : capacity_(roundedCapacity(size)), size_(size) {
  if (capacity_ == 0) return;
  data_.reset(new std::uint8_t[capacity_]);
  std::streamsize received = stream.rdbuf()->sgetn(reinterpret_cast<char *>(data_.get()), size);
  if (received != std::streamsize(size)) {
    data_.reset();
    capacity_ = size_ = 0;
    throw Exception("Could not read file");
  }
}

Block::~Block() = default;

void Block::reserve(std::uint32_t capacity) {
  if (capacity <= capacity_) return;
  if (capacity > largestCapacity) throw util::overflow_exception();
  // Counted in 64 bits so that doubling past 2^31 cannot wrap. For example, capacity 8 and a
  // request for 20 grow 8 to 16 to 32.
  std::uint64_t grown = capacity_ < 8 ? 8 : capacity_;
  while (grown < capacity) grown *= 2;
  // A doubled capacity can overshoot the limit even when the request fits, so it is clamped there.
  std::uint32_t newCapacity = grown > largestCapacity ? largestCapacity : std::uint32_t(grown);
  std::unique_ptr<std::uint8_t[]> storage(new std::uint8_t[newCapacity]);
  if (size_ != 0) std::memcpy(storage.get(), data_.get(), size_);
  // Zeroed so that bytes skipped by a writer never carry stale memory.
  std::memset(storage.get() + size_, 0, newCapacity - size_);
  data_ = std::move(storage);
  capacity_ = newCapacity;
}

void Block::resize(std::uint32_t size) {
  reserve(size);
  // Needed even though reserve zeroes new storage: after shrinking, the bytes between the new size
  // and the capacity still hold the old data.
  if (size > size_) std::memset(data_.get() + size_, 0, size - size_);
  size_ = size;
}

std::uint32_t Block::padTo(std::uint32_t alignment) {
  // For example, size 13 and alignment 4 give 16. The sum is counted in 64 bits so that it cannot
  // wrap near the 32-bit limit.
  std::uint64_t padded = (std::uint64_t(size_) + alignment - 1) & ~std::uint64_t(alignment - 1);
  // Only a zero size pads to zero; returning here keeps memset away from a null buffer.
  if (padded == 0) return 0;
  if (padded > largestCapacity) throw util::overflow_exception();
  reserve(std::uint32_t(padded));
  std::memset(data_.get() + size_, 0, std::size_t(padded - size_));
  return std::uint32_t(padded);
}

std::uint32_t Block::checksum() {
  std::uint32_t padded = padTo(4);
  const std::uint8_t *p = data_.get();
  std::uint32_t sum = 0;
  std::uint32_t i = 0;
  // Two words at a time: a big-endian load of eight bytes holds the first
  // word in its high half and the second in its low half.
  for (; i + 8 <= padded; i += 8) {
    std::uint64_t words;
    std::memcpy(&words, p + i, 8);
    if constexpr (std::endian::native == std::endian::little) words = __builtin_bswap64(words);
    // The sum wraps modulo 2^32, as the sfnt checksum expects. The words 0x00000001 and 0xFFFFFFFF
    // add up to 0.
    sum += std::uint32_t(words >> 32) + std::uint32_t(words);
  }
  // At most one word is left, when the padded size is a multiple of 4 but not of 8.
  for (; i < padded; i += 4) {
    std::uint32_t word;
    std::memcpy(&word, p + i, 4);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    sum += word;
  }
  return sum;
}

void Block::writeTo(std::ostream &stream, std::uint32_t alignment) {
  std::uint32_t padded = padTo(alignment);
  if (padded == 0) return;
  std::streamsize written =
      stream.rdbuf()->sputn(reinterpret_cast<const char *>(data_.get()), padded);
  if (written != std::streamsize(padded)) throw Exception("Could not write file");
}

void BlockReader::throwBoundsError(std::uint32_t count) const {
  util::String message("Bounds checking error while reading ");
  message += util::String::number(count);
  message += count == 1 ? " byte" : " bytes";
  message += " from position ";
  message += util::String::number(position_);
  throw Exception(std::move(message));
}

util::String BlockReader::readString(std::uint32_t count) {
  const std::uint8_t *bytes = take(count);
  if (count == 0) return util::String();
  return util::String(reinterpret_cast<const char *>(bytes), count);
}

util::CountedPointer<Block> BlockReader::readBlock(std::uint32_t count) {
  const std::uint8_t *bytes = take(count);
  return util::makeCounted<Block>(bytes, count);
}

void BlockWriter::grow(std::uint64_t size) {
  // The end arrives in 64 bits from place, so a position plus a count past 32 bits is caught here
  // rather than wrapping.
  if (size > largestCapacity) throw util::overflow_exception();
  block_->reserve(std::uint32_t(size));
}

void BlockWriter::writeString(std::string_view text) {
  if (text.empty()) return;
  if (text.length() > largestCapacity) throw util::overflow_exception();
  std::memcpy(place(std::uint32_t(text.length())), text.data(), text.length());
}

void BlockWriter::writeBlock(const Block &block) {
  if (block.size() == 0) return;
  // The block may be the one written to; place() may move its bytes.
  std::uint32_t count = block.size();
  const std::uint8_t *source = block.bytes();
  // Copied first because growing the block would free the very bytes that source points to.
  if (&block == block_.get()) {
    util::CountedPointer<Block> copy = util::makeCounted<Block>(source, count);
    std::memcpy(place(count), copy->bytes(), count);
    return;
  }
  std::memcpy(place(count), source, count);
}

void BlockWriter::align(std::uint32_t alignment) {
  std::uint64_t aligned =
      (std::uint64_t(position_) + alignment - 1) & ~std::uint64_t(alignment - 1);
  // For example, position 5 with alignment 4 gives 8, so 3 zero bytes are written.
  std::uint32_t count = std::uint32_t(aligned - position_);
  if (count == 0) return;
  if (aligned > largestCapacity) throw util::overflow_exception();
  std::memset(place(count), 0, count);
}

}  // namespace OpenType
