#pragma once

#include "binding/error.h"

#include <Python.h>

#include <atomic>
#include <cstdint>
#include <utility>

namespace tavlon::py {

// Each class file specialises PyClass<Native> for the native value its instances hold
// (see class_table.h for what a specialisation provides).
template <class Native>
struct PyClass;

template <class Native>
concept BoundClass = requires {
  { PyClass<Native>::name } -> std::convertible_to<const char*>;
};

// A class whose instances belong to the thread that created them (the board, whose position
// is not safe to share): every access from another thread is refused.
template <class Native>
constexpr bool is_unsendable = requires { requires PyClass<Native>::unsendable; };

// 0 free, n > 0 shared borrows held, -1 one exclusive borrow held.
using BorrowFlag = std::atomic<std::int64_t>;
inline constexpr std::int64_t BORROW_FREE = 0;
inline constexpr std::int64_t BORROW_EXCLUSIVE = -1;

// A process-unique id of the calling thread, never reused.
std::uint64_t current_thread_id();

template <bool>
struct OwnerThread {};
template <>
struct OwnerThread<true> {
  std::uint64_t owner_thread;
};

// The instance layout of every class: object header, native value, borrow flag, and the owner
// thread for unsendable classes.
template <class Native>
struct ClassObject {
  PyObject ob_base;
  Native value;
  BorrowFlag borrow_flag;
  [[no_unique_address]] OwnerThread<is_unsendable<Native>> owner;
};

template <class Native>
ClassObject<Native>* as_class_object(PyObject* object) {
  return reinterpret_cast<ClassObject<Native>*>(object);
}

Error already_mutably_borrowed();
Error already_borrowed();

// A shared borrow, released when it goes.
template <class Native>
class SharedBorrow {
 public:
  static Result<SharedBorrow> take(ClassObject<Native>* object) {
    std::int64_t flag = object->borrow_flag.load(std::memory_order_relaxed);
    do {
      if (flag == BORROW_EXCLUSIVE) return std::unexpected(already_mutably_borrowed());
    } while (!object->borrow_flag.compare_exchange_weak(flag, flag + 1, std::memory_order_acquire,
                                                        std::memory_order_relaxed));
    return SharedBorrow(object);
  }
  SharedBorrow(SharedBorrow&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  SharedBorrow& operator=(SharedBorrow&&) = delete;
  ~SharedBorrow() {
    if (object_ != nullptr) object_->borrow_flag.fetch_sub(1, std::memory_order_release);
  }
  const Native& value() const { return object_->value; }

 private:
  explicit SharedBorrow(ClassObject<Native>* object) : object_(object) {}
  ClassObject<Native>* object_;
};

// An exclusive borrow for a member that changes the value, released when it goes.
template <class Native>
class ExclusiveBorrow {
 public:
  static Result<ExclusiveBorrow> take(ClassObject<Native>* object) {
    std::int64_t expected = BORROW_FREE;
    if (!object->borrow_flag.compare_exchange_strong(expected, BORROW_EXCLUSIVE, std::memory_order_acquire)) {
      return std::unexpected(already_borrowed());
    }
    return ExclusiveBorrow(object);
  }
  ExclusiveBorrow(ExclusiveBorrow&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ExclusiveBorrow& operator=(ExclusiveBorrow&&) = delete;
  ~ExclusiveBorrow() {
    if (object_ != nullptr) object_->borrow_flag.store(BORROW_FREE, std::memory_order_release);
  }
  Native& value() const { return object_->value; }

 private:
  explicit ExclusiveBorrow(ClassObject<Native>* object) : object_(object) {}
  ClassObject<Native>* object_;
};

}  // namespace tavlon::py
