#pragma once

#include "binding/error.h"

#include <Python.h>

#include <atomic>
#include <cstdint>
#include <type_traits>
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

// A class none of whose members takes its value exclusively (`static constexpr bool read_only
// = true` in its PyClass): its flag can never be -1, so a shared borrow always succeeds and its
// flag need not be touched. ClassDef refuses a mutating member for such a class.
template <class Native>
constexpr bool is_read_only = requires { requires PyClass<Native>::read_only; };

// 0 free, n > 0 shared borrows held, -1 one exclusive borrow held.
inline constexpr std::int64_t BORROW_FREE = 0;
inline constexpr std::int64_t BORROW_EXCLUSIVE = -1;

// An unsendable object is only ever touched on its owner thread, so its flag is a plain word;
// the others may be reached from any thread holding the interpreter lock.
template <class Native>
using BorrowFlag = std::conditional_t<is_unsendable<Native>, std::int64_t, std::atomic<std::int64_t>>;

// A process-unique id of the calling thread, never reused: one load once the thread has one.
[[gnu::cold]] std::uint64_t assign_thread_id();
inline constinit thread_local std::uint64_t thread_id [[gnu::tls_model("initial-exec")]] = 0;
inline std::uint64_t current_thread_id() {
  const std::uint64_t id = thread_id;
  return id != 0 ? id : assign_thread_id();
}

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
  BorrowFlag<Native> borrow_flag;
  [[no_unique_address]] OwnerThread<is_unsendable<Native>> owner;
};

template <class Native>
ClassObject<Native>* as_class_object(PyObject* object) {
  return reinterpret_cast<ClassObject<Native>*>(object);
}

[[gnu::cold]] Error already_mutably_borrowed();
[[gnu::cold]] Error already_borrowed();

// The flag operations. Under the interpreter lock nothing can run between a load and the store
// that follows it, so plain relaxed accesses suffice; a free-threaded interpreter needs the
// read-modify-write forms.
template <class Native>
bool try_share(ClassObject<Native>* object) {
  if constexpr (is_read_only<Native>) {
    return true;
  } else if constexpr (is_unsendable<Native>) {
    if (object->borrow_flag == BORROW_EXCLUSIVE) return false;
    ++object->borrow_flag;
    return true;
  } else {
    std::int64_t flag = object->borrow_flag.load(std::memory_order_relaxed);
#ifdef Py_GIL_DISABLED
    do {
      if (flag == BORROW_EXCLUSIVE) return false;
    } while (!object->borrow_flag.compare_exchange_weak(flag, flag + 1, std::memory_order_acquire,
                                                        std::memory_order_relaxed));
#else
    if (flag == BORROW_EXCLUSIVE) return false;
    object->borrow_flag.store(flag + 1, std::memory_order_relaxed);
#endif
    return true;
  }
}

template <class Native>
void release_share(ClassObject<Native>* object) {
  if constexpr (is_read_only<Native>) {
    return;
  } else if constexpr (is_unsendable<Native>) {
    --object->borrow_flag;
  } else {
#ifdef Py_GIL_DISABLED
    object->borrow_flag.fetch_sub(1, std::memory_order_release);
#else
    object->borrow_flag.store(object->borrow_flag.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
#endif
  }
}

template <class Native>
bool try_take_exclusive(ClassObject<Native>* object) {
  static_assert(!is_read_only<Native>, "a read-only class has no member that takes its value exclusively");
  if constexpr (is_unsendable<Native>) {
    if (object->borrow_flag != BORROW_FREE) return false;
    object->borrow_flag = BORROW_EXCLUSIVE;
    return true;
  } else {
#ifdef Py_GIL_DISABLED
    std::int64_t expected = BORROW_FREE;
    return object->borrow_flag.compare_exchange_strong(expected, BORROW_EXCLUSIVE, std::memory_order_acquire);
#else
    if (object->borrow_flag.load(std::memory_order_relaxed) != BORROW_FREE) return false;
    object->borrow_flag.store(BORROW_EXCLUSIVE, std::memory_order_relaxed);
    return true;
#endif
  }
}

template <class Native>
void release_exclusive(ClassObject<Native>* object) {
  if constexpr (is_unsendable<Native>) {
    object->borrow_flag = BORROW_FREE;
  } else {
    object->borrow_flag.store(BORROW_FREE, std::memory_order_release);
  }
}

// A borrow already taken, released when the scope that holds it ends: what an entry point holds
// on `self` for the call, with no moved-from state to test on release.
template <class Native, bool Exclusive>
class ScopedBorrow {
 public:
  explicit ScopedBorrow(ClassObject<Native>* object) : object_(object) {}
  ScopedBorrow(const ScopedBorrow&) = delete;
  ScopedBorrow& operator=(const ScopedBorrow&) = delete;
  ~ScopedBorrow() {
    if constexpr (Exclusive) {
      release_exclusive(object_);
    } else {
      release_share(object_);
    }
  }

 private:
  ClassObject<Native>* object_;
};

// A shared borrow, released when it goes.
template <class Native>
class SharedBorrow {
 public:
  static Result<SharedBorrow> take(ClassObject<Native>* object) {
    if (!try_share(object)) [[unlikely]] return std::unexpected(already_mutably_borrowed());
    return SharedBorrow(object);
  }
  SharedBorrow(SharedBorrow&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  SharedBorrow& operator=(SharedBorrow&&) = delete;
  ~SharedBorrow() {
    if (object_ != nullptr) release_share(object_);
  }
  const Native& value() const { return object_->value; }

 private:
  explicit SharedBorrow(ClassObject<Native>* object) : object_(object) {}
  ClassObject<Native>* object_;
};

}  // namespace tavlon::py
