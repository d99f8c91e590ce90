#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace util {

namespace detail {
// The count of an object and how to destroy it. The record's memory comes
// from operator new, alone or, for objects made by makeCounted, together
// with the object that follows it.
struct CountedRecord {
  long count;
  void (*destroy)(void *object);
  void *object;
};

template <class T>
struct CountedBlock {
  CountedRecord record;
  alignas(T) unsigned char storage[sizeof(T)];
};
}  // namespace detail

// A counted reference. The count lives in a record beside the object; the
// object is destroyed through its virtual destructor when the last reference
// goes. The program is single-threaded, so the count is plain.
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
      record_ = new (::operator new(sizeof(Record))) Record{1, &deleteObject<T>, object};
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
  static void deleteObject(void *object) {
    delete static_cast<U *>(object);
  }
  // For objects living in a CountedBlock, whose memory goes with the record.
  template <class U>
  static void destroyInPlace(void *object) {
    static_cast<U *>(object)->~U();
  }

  template <class U, class... Args>
  friend CountedPointer<U> makeCounted(Args &&...args);

  void retain() noexcept {
    if (record_) ++record_->count;
  }
  void release() noexcept {
    if (record_ && --record_->count == 0) {
      record_->destroy(record_->object);
      ::operator delete(record_);
    }
  }

  Record *record_ = nullptr;
  T *pointer_ = nullptr;
};

// Makes the object and its record in one allocation.
template <class T, class... Args>
CountedPointer<T> makeCounted(Args &&...args) {
  static_assert(alignof(detail::CountedBlock<T>) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  auto *block = new (::operator new(sizeof(detail::CountedBlock<T>))) detail::CountedBlock<T>;
  T *object;
  try {
    object = new (block->storage) T(std::forward<Args>(args)...);
  } catch (...) {
    ::operator delete(block);
    throw;
  }
  block->record = {1, &CountedPointer<T>::template destroyInPlace<T>, object};
  CountedPointer<T> result;
  result.record_ = &block->record;
  result.pointer_ = object;
  return result;
}

}  // namespace util
