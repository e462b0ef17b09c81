// thread_object.cpp: the thread keys of the objects of each thread.
#include "thread_object.h"

pthread_key_t thread_object_detail::Make_key(void (*destroy)(void*)) {
  pthread_key_t key;
  if (pthread_key_create(&key, destroy) != 0) throw std::bad_alloc();
  return key;
}
