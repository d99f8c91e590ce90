#include "util/String.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "util/Sanitizers.h"

namespace util {

String::String(const char *text) : String(std::string_view(text ? text : "")) {}

String::String(std::string_view text) : String(text.data(), text.size()) {}

String::String(const char *bytes, std::size_t length) {
  if (length == 0) return;
  record_ = allocate(roundCapacity(length));
  std::memcpy(bytesOf(record_), bytes, length);
  record_->length = length;
}

String &String::operator=(String &&other) noexcept {
  if (this != &other) {
    release();
    record_ = other.record_;
    other.record_ = nullptr;
  }
  return *this;
}

// Below 128 bytes capacities are multiples of 8, from 128 on multiples of 64.
std::size_t String::roundCapacity(std::size_t capacity) {
  if (capacity < 128) return (capacity + 7) & ~std::size_t(7);
  if (capacity > (std::size_t(-1) >> 2)) throw std::bad_alloc();
  return (capacity + 63) & ~std::size_t(63);
}

namespace {

// Short texts (every token of a source is one) come and go by the thousand:
// each thread keeps a few freed records of the small capacities to use again
// instead of going through malloc and free.
constexpr std::size_t reusedCapacities = 4;  // 8, 16, 24 and 32 bytes
constexpr std::size_t reusedPerCapacity = 32;
// Under AddressSanitizer every record goes back to free, where a use after
// it is caught.
#ifdef LIGREX_ADDRESS_SANITIZER
constexpr bool reuseRecords = false;
#else
constexpr bool reuseRecords = true;
#endif

struct FreedRecords {
  void *records[reusedCapacities][reusedPerCapacity];
  std::size_t counts[reusedCapacities] = {};
  // Once the thread's records are gone, strings still released free theirs.
  bool closed = false;

  ~FreedRecords() {
    for (std::size_t size = 0; size < reusedCapacities; ++size) {
      for (std::size_t i = 0; i < counts[size]; ++i) std::free(records[size][i]);
      counts[size] = 0;
    }
    closed = true;
  }
};

thread_local FreedRecords freedRecords;

// The list of freed records a capacity goes to; reusedCapacities and above
// for those that are not kept.
std::size_t reuseListOf(std::size_t capacity) noexcept { return capacity / 8 - 1; }

}  // namespace

String::Record *String::allocate(std::size_t capacity) {
  std::size_t size = reuseListOf(capacity);
  if (reuseRecords && size < reusedCapacities && freedRecords.counts[size] > 0)
    return new (freedRecords.records[size][--freedRecords.counts[size]]) Record{1, capacity, 0};
  void *memory = std::malloc(sizeof(Record) + capacity);
  if (memory == nullptr) throw std::bad_alloc();
  return new (memory) Record{1, capacity, 0};
}

void String::dispose(Record *record) noexcept {
  std::size_t size = reuseListOf(record->capacity);
  if (reuseRecords && size < reusedCapacities && freedRecords.counts[size] < reusedPerCapacity &&
      !freedRecords.closed) {
    freedRecords.records[size][freedRecords.counts[size]++] = record;
    return;
  }
  std::free(record);
}

void String::prepareForWrite(std::size_t newLength) {
  if (record_ && record_->count == 1) {
    if (newLength <= record_->capacity) return;
    std::size_t capacity = record_->capacity;
    while (capacity < newLength) {
      if (capacity > (std::size_t(-1) >> 2)) throw std::bad_alloc();
      capacity *= 2;
    }
    capacity = roundCapacity(capacity);
    void *grown = std::realloc(record_, sizeof(Record) + capacity);
    if (grown == nullptr) throw std::bad_alloc();
    record_ = static_cast<Record *>(grown);
    record_->capacity = capacity;
    return;
  }
  // Shared or empty: copy into a record of our own.
  std::size_t oldLength = length();
  Record *fresh = allocate(roundCapacity(newLength > oldLength ? newLength : oldLength));
  if (oldLength) std::memcpy(bytesOf(fresh), bytesOf(record_), oldLength);
  fresh->length = oldLength;
  release();
  record_ = fresh;
}

String &String::append(const char *bytes, std::size_t count) {
  if (count == 0) return *this;
  std::size_t oldLength = length();
  if (count > std::size_t(-1) / 4 - oldLength) throw std::bad_alloc();
  // The bytes may point into this very string; remember them by offset.
  const char *base = data();
  bool inside = base != nullptr && bytes >= base && bytes < base + oldLength;
  std::size_t offset = inside ? std::size_t(bytes - base) : 0;
  prepareForWrite(oldLength + count);
  const char *source = inside ? bytesOf(record_) + offset : bytes;
  std::memmove(bytesOf(record_) + oldLength, source, count);
  record_->length = oldLength + count;
  return *this;
}

void String::reserve(std::size_t capacity) {
  if (capacity == 0 || (record_ && record_->count == 1 && record_->capacity >= capacity)) return;
  std::size_t oldLength = length();
  Record *fresh = allocate(roundCapacity(capacity > oldLength ? capacity : oldLength));
  if (oldLength) std::memcpy(bytesOf(fresh), bytesOf(record_), oldLength);
  fresh->length = oldLength;
  release();
  record_ = fresh;
}

void String::clear() noexcept { release(); }

String String::number(unsigned long long value, unsigned base, unsigned minDigits) {
  if (base < 2 || base > 16) base = 10;
  if (minDigits > 64) minDigits = 64;
  char digits[64];
  std::size_t count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  while (count < minDigits) digits[count++] = '0';
  char text[65];
  for (std::size_t i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  return String(text, count);
}

String String::number(long long value, unsigned base, unsigned minDigits) {
  if (value >= 0) return number(static_cast<unsigned long long>(value), base, minDigits);
  // Negate in unsigned arithmetic so that the smallest value works too.
  unsigned long long magnitude = 0ULL - static_cast<unsigned long long>(value);
  return String("-") + number(magnitude, base, minDigits);
}

std::strong_ordering operator<=>(const String &a, const String &b) noexcept {
  int order = a.view().compare(b.view());
  if (order < 0) return std::strong_ordering::less;
  if (order > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

std::ostream &operator<<(std::ostream &stream, const String &text) {
  return stream.write(text.data(), static_cast<std::streamsize>(text.length()));
}

}  // namespace util
