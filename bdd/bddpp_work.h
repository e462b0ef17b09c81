// bddpp_work.h: the scratch of a manager's operations, kept in one work
// context per manager and lent to an operation through a lease that puts
// it back however the operation ends.
//
// An operation may end by an exception at any node it makes (the node
// limit, memory that runs out, a walk that finds no stack): every array
// that an operation fills and is to find clean the next time is borrowed
// through a lease, whose end puts it back in its clean state when the
// operation did not do it itself. The state of a cover under way and of
// a printer call is a frame of the context, held by the scope of that
// cover or call, which takes it out of the context when it ends. The
// manager then gives right results to the operations that follow, as it
// did before the one that failed.
#ifndef BDDPP_WORK_H
#define BDDPP_WORK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "bddpp_internal.h"
#include "scratch_lease.h"

// A set of pairs of words, emptied in constant time.
class bdd_visited_set {
public:
  void clear() {
    if (++stamp_ == 0) {
      std::fill(stamps_.begin(), stamps_.end(), 0u);
      stamp_ = 1;
    }
    count_ = 0;
  }
  // Whether the key was new (it is in the set afterwards).
  bool Insert(uint64_t a, uint64_t b) {
    if ((count_ + 1) * 2 > stamps_.size()) Grow();
    const size_t mask = stamps_.size() - 1;
    for (size_t i = Hash(a, b) & mask;; i = (i + 1) & mask) {
      if (stamps_[i] != stamp_) {
        stamps_[i] = stamp_;
        keys_[i] = {a, b};
        ++count_;
        return true;
      }
      if (keys_[i].first == a && keys_[i].second == b) return false;
    }
  }

private:
  static size_t Hash(uint64_t a, uint64_t b) {
    return size_t(((a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full)) >> 20);
  }
  // The new arrays are made before anything changes: a growth that fails
  // leaves the set as it was.
  void Grow() {
    const size_t size = stamps_.empty() ? 64 : stamps_.size() * 2;
    std::vector<std::pair<uint64_t, uint64_t>> old_keys(size, {0, 0});
    std::vector<uint32_t> old_stamps(size, 0);
    old_keys.swap(keys_);
    old_stamps.swap(stamps_);
    const uint32_t live = stamp_;
    stamp_ = 1;
    count_ = 0;
    for (size_t i = 0; i < old_stamps.size(); ++i)
      if (old_stamps[i] == live) Insert(old_keys[i].first, old_keys[i].second);
  }
  std::vector<std::pair<uint64_t, uint64_t>> keys_;
  std::vector<uint32_t> stamps_;
  uint32_t stamp_ = 1;
  size_t count_ = 0;
};

// A vector kept from one operation to the next and lent to one of them
// at a time (see scratch_lease.h): an operation that runs inside another
// one holding it gets a vector of its own for the time of its loan.
template <class T>
using bdd_kept_vector = std::unique_ptr<std::vector<T>>;

// The loan of a kept vector whose entries all hold its idle value between
// operations (2, "no literal", for the literal arrays, by order index or
// variable id) to one operation, at least `size` entries. The operation
// writes entries and puts them back to the idle value before it ends; when
// it ends by an exception instead, the lease puts every entry back (a
// lease that ends while an exception unwinds the stack puts them all
// back). With `put_back` false the operation puts its entries back itself
// however it ends (a scope of its own over the entries it wrote): the
// lease then costs nothing more on the way out.
template <class T>
class bdd_array_lease {
public:
  bdd_array_lease(bdd_kept_vector<T>& kept, size_t size, T idle, bool put_back = true)
      : loan_(kept), idle_(idle), put_back_(put_back) {
    if (loan_->size() < size) loan_->resize(size, idle);
  }
  ~bdd_array_lease() {
    if (put_back_ && std::uncaught_exceptions() > 0) std::fill(loan_->begin(), loan_->end(), idle_);
  }
  std::vector<T>& Values() { return *loan_; }
  T* data() { return loan_->data(); }
  T& operator[](size_t i) { return (*loan_)[i]; }

private:
  scratch_lease<std::vector<T>> loan_;
  T idle_;
  bool put_back_;
};

// Puts the listed entries of an array back to the idle value when the
// scope ends, however it ends: the entries an operation wrote, listed as
// it wrote them (an entry is the list element itself, or its first).
template <class T, class List>
class bdd_entries_put_back {
public:
  bdd_entries_put_back(T* values, const List& written, T idle)
      : values_(values), written_(written), idle_(idle) {}
  ~bdd_entries_put_back() {
    for (const auto& entry : written_) values_[Index(entry)] = idle_;
  }
  bdd_entries_put_back(const bdd_entries_put_back&) = delete;
  bdd_entries_put_back& operator=(const bdd_entries_put_back&) = delete;

private:
  template <class A, class B>
  static size_t Index(const std::pair<A, B>& entry) {
    return static_cast<size_t>(entry.first);
  }
  template <class A>
  static size_t Index(const A& entry) {
    return static_cast<size_t>(entry);
  }
  T* values_;
  const List& written_;
  T idle_;
};

// The loan of a kept object that each use empties first (a stack of a
// walk, a list being laid out, a line being written, a visited set): kept
// from one operation to the next so that the heap is not asked again, and
// read by the operation that holds the lease until the lease ends.
template <class T>
class bdd_emptied_lease {
public:
  explicit bdd_emptied_lease(std::unique_ptr<T>& kept) : loan_(kept) { loan_->clear(); }
  T& operator*() const { return *loan_; }
  T* operator->() const { return &*loan_; }

private:
  scratch_lease<T> loan_;
};
template <class T>
using bdd_vector_lease = bdd_emptied_lease<std::vector<T>>;
using bdd_visited_lease = bdd_emptied_lease<bdd_visited_set>;

// The step of a walk over pairs of (node, link), and over one (node, link).
struct bdd_pair_step {
  bdd_node* p;
  int32_t pl;
  bdd_node* s;
  int32_t sl;
};
struct bdd_link_step {
  bdd_node* n;
  int32_t link;
};

// What the widening of the disjoint cubes of f's mode-1 cover is known to
// take, for the levels one printed cover tries (see
// bdd_cover_work::Expanded_units_pass): f's node and link, the units
// counted, whether they are all of them (else the count stopped past the
// units the cover had left), and whether they are the disjoint cubes and
// literals alone.
struct bdd_expanded_units_note {
  const bdd_node* node = nullptr;
  int32_t link = 0;
  int64_t units = 0;
  bool whole = false;
  bool by_size = false;
};

// What the levels that one printer call tries share: the table's size that
// their covers count the nodes they keep from (-1: each its own start),
// and the note of the widening.
struct bdd_printer_frame {
  int64_t nodes_base = -1;
  bdd_expanded_units_note expanded_note;
};

// Everything a manager's operations borrow, kept from one to the next.
struct bdd_work_context {
  // by order index, all 2 between operations: the cube of Bdd_cube_reduce,
  // the path of Bdd_satisfy, the cubes of the covers' containment tests
  bdd_kept_vector<int> cube_literals;
  bdd_kept_vector<int> satisfy_literals;
  bdd_kept_vector<int8_t> cover_values;
  // by variable id, all 2 between operations: the cube under way of the
  // expanded cover
  bdd_kept_vector<int8_t> cover_values_by_id;
  // by order index, -1 between operations: the positions of a function's
  // support in the expanded cover
  bdd_kept_vector<int32_t> cover_positions;
  // the entries Bdd_satisfy writes, the stack of the containment walks
  bdd_kept_vector<int32_t> satisfy_written;
  bdd_kept_vector<bdd_pair_step> pair_stack;
  // a cover being laid out for the memo and its printer, a statement line
  // of the emitters
  bdd_kept_vector<int32_t> cover_layout;
  std::unique_ptr<String> statement;
  // the pairs a containment walk has met
  std::unique_ptr<bdd_visited_set> visited;
  // The cover under way, held by the bdd_cover_scope that began it, and
  // the innermost printer call under way, held by its bdd_printer_scope:
  // null outside them.
  bdd_cover_state* cover = nullptr;
  bdd_printer_frame* printer = nullptr;
};

inline bdd_cover_state* bddpp_manager::Cover_under_way() const { return work->cover; }

// A printer call from its first level to its last: its frame is the
// work context's printer frame until the scope ends, however it ends, and
// then the frame of the printer call around it, if any, is again. A level
// stepped down to counts the nodes it keeps from where the level asked
// first began, as when it is asked itself (what the levels above left for
// a collection to free is no room of its own): from where the outermost
// printer call began, unless a cover was already under way there.
class bdd_printer_scope {
public:
  bdd_printer_scope(bdd_work_context& work, int64_t table_size)
      : work_(work), outer_(work.printer) {
    frame_.nodes_base = outer_ && outer_->nodes_base >= 0 ? outer_->nodes_base
                        : work.cover                      ? -1
                                                          : table_size;
    work.printer = &frame_;
  }
  ~bdd_printer_scope() { work_.printer = outer_; }
  bdd_printer_scope(const bdd_printer_scope&) = delete;
  bdd_printer_scope& operator=(const bdd_printer_scope&) = delete;

private:
  bdd_work_context& work_;
  bdd_printer_frame* outer_;
  bdd_printer_frame frame_;
};

// Restores a variable of the manager when the scope ends, however it ends.
template <class T>
class bdd_restore {
public:
  bdd_restore(T& place, T value) : place_(place), saved_(place) { place_ = value; }
  ~bdd_restore() { place_ = saved_; }
  bdd_restore(const bdd_restore&) = delete;
  bdd_restore& operator=(const bdd_restore&) = delete;

private:
  T& place_;
  T saved_;
};

#endif
