// on_thread.h: runs a function on a thread of a chosen stack size and waits
// for it, so that a test or a bench sees what a walk does with little stack.
#ifndef ON_THREAD_H
#define ON_THREAD_H

#include <pthread.h>

#include <cstddef>

// Runs f() on a new thread with `bytes` of stack and waits for it; false
// (f not run) when no such thread can be had.
template <class F>
bool On_thread(std::size_t bytes, F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<F*>(p))();
    return nullptr;
  };
  const bool started = pthread_create(&thread, &attr, run, &f) == 0;
  pthread_attr_destroy(&attr);
  if (started) pthread_join(thread, nullptr);
  return started;
}

#endif
