#pragma once

#include <cstddef>
#include <utility>

namespace util {

namespace detail {
struct CountedRecord {
  long count;
  void (*destroy)(void *object);
  void *object;
};
}  // namespace detail

// A counted reference. The count lives in a small record allocated apart from
// the object; the object is destroyed through its virtual destructor when the
// last reference goes. The program is single-threaded, so the count is plain.
template <class T>
class CountedPointer {
  template <class U>
  friend class CountedPointer;

  using Record = detail::CountedRecord;

 public:
  CountedPointer() noexcept = default;
  CountedPointer(std::nullptr_t) noexcept {}

  // Takes ownership of a freshly created object.
  explicit CountedPointer(T *object) {
    if (object == nullptr) return;
    try {
      record_ = new Record{1, &destroyObject<T>, object};
    } catch (...) {
      delete object;
      throw;
    }
    pointer_ = object;
  }

  CountedPointer(const CountedPointer &other) noexcept
      : record_(other.record_), pointer_(other.pointer_) {
    retain();
  }
  CountedPointer(CountedPointer &&other) noexcept
      : record_(std::exchange(other.record_, nullptr)),
        pointer_(std::exchange(other.pointer_, nullptr)) {}

  // A reference to a derived object converts to a reference to its base.
  template <class U>
  CountedPointer(const CountedPointer<U> &other) noexcept
      : record_(other.record_), pointer_(other.pointer_) {
    retain();
  }

  ~CountedPointer() { release(); }

  CountedPointer &operator=(CountedPointer other) noexcept {
    std::swap(record_, other.record_);
    std::swap(pointer_, other.pointer_);
    return *this;
  }

  T *get() const noexcept { return pointer_; }
  T &operator*() const noexcept { return *pointer_; }
  T *operator->() const noexcept { return pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }

  long useCount() const noexcept { return record_ ? record_->count : 0; }

  void reset() noexcept {
    release();
    record_ = nullptr;
    pointer_ = nullptr;
  }

  // Same object means same record.
  template <class U>
  bool operator==(const CountedPointer<U> &other) const noexcept {
    return static_cast<const void *>(record_) == static_cast<const void *>(other.record_);
  }
  bool operator==(std::nullptr_t) const noexcept { return record_ == nullptr; }

  // A reference of another static type to the same object, when the object is
  // of that type; empty otherwise.
  template <class U>
  CountedPointer<U> dynamicCast() const noexcept {
    CountedPointer<U> result;
    U *target = dynamic_cast<U *>(pointer_);
    if (target == nullptr) return result;
    result.record_ = record_;
    result.pointer_ = target;
    result.retain();
    return result;
  }

 private:
  template <class U>
  static void destroyObject(void *object) {
    delete static_cast<U *>(object);
  }

  void retain() noexcept {
    if (record_) ++record_->count;
  }
  void release() noexcept {
    if (record_ && --record_->count == 0) {
      record_->destroy(record_->object);
      delete record_;
    }
  }

  Record *record_ = nullptr;
  T *pointer_ = nullptr;
};

template <class T, class... Args>
CountedPointer<T> makeCounted(Args &&...args) {
  return CountedPointer<T>(new T(std::forward<Args>(args)...));
}

}  // namespace util
