// thread_object.h: an object of each thread, made at its first use there and
// destroyed when the thread ends.
//
// A thread_local object with a destructor registers that destructor with the
// C library at its first use in a thread; the C library takes memory for
// that, and when none is left it aborts the process instead of reporting
// it. An object held here registers nothing of the kind: its first use
// takes the object's own memory through operator new, so that memory that
// has run out ends in operator new's handler as it does everywhere else,
// and hands it to a thread key of the type (made once, with no memory
// asked for) whose destructor deletes it when the thread ends. The first
// thread's object lives until the process ends.
#ifndef THREAD_OBJECT_H
#define THREAD_OBJECT_H

#include <pthread.h>

#include <memory>
#include <new>

namespace thread_object_detail {

// A thread key whose destructor is destroy; std::bad_alloc when the
// process has no key left.
pthread_key_t Make_key(void (*destroy)(void*));

}  // namespace thread_object_detail

// The calling thread's object of type T (one per type and thread), made
// with T() at its first use; std::bad_alloc when it cannot be made.
template <class T>
T& Thread_object() {
  // a plain pointer: a thread-local with nothing to construct or destroy
  static thread_local T* object = nullptr;
  if (__builtin_expect(object != nullptr, 1)) return *object;
  static const pthread_key_t key =
      thread_object_detail::Make_key([](void* p) { delete static_cast<T*>(p); });
  std::unique_ptr<T> made(new T());
  // the first keys of a process have their room in the thread itself
  if (pthread_setspecific(key, made.get()) != 0) throw std::bad_alloc();
  object = made.release();
  return *object;
}

#endif
