// scratch_lease.h: scratch that an owner keeps from call to call and lends
// to one call at a time.
//
// The owner holds the object in a std::unique_ptr, so that its storage
// serves call after call; a call borrows it through a lease, which gives it
// back when the call ends, by an exception or not. A call that begins while
// the object is out (one that calls itself, through a callback or
// otherwise) gets a fresh object of its own: no two calls ever write into
// the same one.
#ifndef SCRATCH_LEASE_H
#define SCRATCH_LEASE_H

#include <memory>
#include <utility>

template <class T, class Free = std::default_delete<T>>
class scratch_lease {
public:
  using kept_pointer = std::unique_ptr<T, Free>;

  explicit scratch_lease(kept_pointer& kept)
      : kept_(kept), held_(kept ? std::move(kept) : kept_pointer(new T())) {}
  // Gives the object back, unless the owner holds one again (that of a
  // call that began while this one held its object).
  ~scratch_lease() {
    if (!kept_) kept_ = std::move(held_);
  }
  scratch_lease(const scratch_lease&) = delete;
  scratch_lease& operator=(const scratch_lease&) = delete;

  T& operator*() const { return *held_; }
  T* operator->() const { return held_.get(); }

private:
  kept_pointer& kept_;
  kept_pointer held_;
};

#endif
