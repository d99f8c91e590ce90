#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace util {

// A counted, copy-on-write byte string. The handle is one pointer to a shared
// record holding the count, capacity, length and bytes; an empty handle is the
// empty string. Any byte may occur and the bytes are not terminated.
class String {
 public:
  String() noexcept = default;
  String(const char *text);  // NOLINT: C strings convert implicitly
  String(const char *bytes, std::size_t length);
  String(std::string_view text);  // NOLINT
  String(const std::string &text) : String(std::string_view(text)) {}  // NOLINT

  // Copies share the record; they are taken and dropped for every token, so
  // the counting stays inline.
  String(const String &other) noexcept : record_(other.record_) {
    if (record_) ++record_->count;
  }
  String(String &&other) noexcept : record_(other.record_) { other.record_ = nullptr; }
  String &operator=(const String &other) noexcept {
    if (other.record_) ++other.record_->count;
    release();
    record_ = other.record_;
    return *this;
  }
  String &operator=(String &&other) noexcept;
  ~String() { release(); }

  std::size_t length() const noexcept { return record_ ? record_->length : 0; }
  std::size_t size() const noexcept { return length(); }
  bool empty() const noexcept { return length() == 0; }
  std::size_t capacity() const noexcept { return record_ ? record_->capacity : 0; }

  // The bytes; nullptr for the empty string.
  const char *data() const noexcept { return record_ ? bytesOf(record_) : nullptr; }
  char operator[](std::size_t index) const noexcept { return bytesOf(record_)[index]; }
  std::string_view view() const noexcept { return {data(), length()}; }
  std::string toStdString() const { return std::string(view()); }

  // Whether two handles share one record (for tests of the sharing rules).
  bool sharesWith(const String &other) const noexcept {
    return record_ != nullptr && record_ == other.record_;
  }

  String &append(const char *bytes, std::size_t count);
  String &append(std::string_view text) { return append(text.data(), text.size()); }
  String &operator+=(const String &other) { return append(other.data(), other.length()); }
  String &operator+=(const char *text) { return append(std::string_view(text)); }
  String &operator+=(std::string_view text) { return append(text); }
  String &operator+=(char byte) { return append(&byte, 1); }

  // Makes room for at least this many bytes without changing the text.
  void reserve(std::size_t capacity);
  void clear() noexcept;

  // Numbers as text in the given base (2 to 16) with at least minDigits
  // digits, capital hexadecimal letters and a leading "-" for negatives.
  static String number(long long value, unsigned base = 10, unsigned minDigits = 1);
  static String number(unsigned long long value, unsigned base = 10, unsigned minDigits = 1);
  template <class Integer, class = std::enable_if_t<std::is_integral_v<Integer>>>
  static String number(Integer value, unsigned base = 10, unsigned minDigits = 1) {
    if constexpr (std::is_signed_v<Integer>)
      return number(static_cast<long long>(value), base, minDigits);
    else
      return number(static_cast<unsigned long long>(value), base, minDigits);
  }

  friend bool operator==(const String &a, const String &b) noexcept { return a.view() == b.view(); }
  // Comparing with a literal builds no String; a null pointer is the empty string.
  friend bool operator==(const String &a, const char *b) noexcept {
    return a.view() == std::string_view(b ? b : "");
  }
  friend std::strong_ordering operator<=>(const String &a, const String &b) noexcept;

  friend String operator+(String a, const String &b) { return std::move(a += b); }
  friend String operator+(String a, const char *b) { return std::move(a += b); }
  friend String operator+(const char *a, const String &b) { return String(a) += b; }

  friend std::ostream &operator<<(std::ostream &stream, const String &text);

 private:
  struct Record {
    long count;
    std::size_t capacity;
    std::size_t length;
  };
  static char *bytesOf(Record *record) noexcept { return reinterpret_cast<char *>(record + 1); }
  static Record *allocate(std::size_t capacity);
  // Frees a record that is no longer used, or keeps a small one for reuse.
  static void dispose(Record *record) noexcept;
  static std::size_t roundCapacity(std::size_t capacity);
  void release() noexcept {
    if (record_ && --record_->count == 0) dispose(record_);
    record_ = nullptr;
  }
  // Gives this handle an unshared record that can hold newLength bytes.
  void prepareForWrite(std::size_t newLength);

  Record *record_ = nullptr;
};

}  // namespace util

template <>
struct std::hash<util::String> {
  std::size_t operator()(const util::String &text) const noexcept {
    return std::hash<std::string_view>()(text.view());
  }
};
