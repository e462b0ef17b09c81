// index_set.h: a set of variable indices held as one ascending vector.
//
// The equations' reads and the forest's readers are small sets built once
// and mostly walked: a sorted vector holds them in one allocation (none when
// empty) instead of one tree node per element, and reads like a
// std::set<int32_t> (ascending iteration, insert, erase, count, find, the
// same printed form). It converts to and from std::set<int32_t>.
#ifndef INDEX_SET_H
#define INDEX_SET_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <set>
#include <utility>
#include <vector>

class index_set {
public:
  using value_type = int32_t;
  using key_type = int32_t;
  using size_type = std::size_t;
  using const_iterator = std::vector<int32_t>::const_iterator;
  using iterator = const_iterator;

  index_set() = default;
  index_set(std::initializer_list<int32_t> values) : index_set(values.begin(), values.end()) {}
  template <class It>
  index_set(It first, It last) : items_(first, last) {
    Sort_unique();
  }
  index_set(const std::set<int32_t>& s) : items_(s.begin(), s.end()) {}  // NOLINT: implicit
  explicit operator std::set<int32_t>() const { return std::set<int32_t>(begin(), end()); }

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const int32_t* data() const { return items_.data(); }  // the elements, ascending
  size_type size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  void swap(index_set& o) noexcept { items_.swap(o.items_); }

  const_iterator lower_bound(int32_t v) const {
    return std::lower_bound(items_.begin(), items_.end(), v);
  }
  const_iterator upper_bound(int32_t v) const {
    return std::upper_bound(items_.begin(), items_.end(), v);
  }
  const_iterator find(int32_t v) const {
    const_iterator it = lower_bound(v);
    return it != end() && *it == v ? it : end();
  }
  size_type count(int32_t v) const { return find(v) != end() ? 1 : 0; }

  // Appending past the largest element, the common case, costs no search.
  std::pair<const_iterator, bool> insert(int32_t v) {
    if (items_.empty() || items_.back() < v) {
      items_.push_back(v);
      return {items_.end() - 1, true};
    }
    auto it = std::lower_bound(items_.begin(), items_.end(), v);
    if (*it == v) return {it, false};
    return {items_.insert(it, v), true};
  }
  // Room for v, so that insert(v) allocates nothing and cannot throw: the
  // storage grows, as insert would grow it, only when it is full and v is
  // not an element yet.
  void make_room_for(int32_t v) {
    if (items_.size() == items_.capacity() && count(v) == 0)
      items_.reserve(items_.empty() ? 1 : 2 * items_.size());
  }
  // Room for n more elements: the next n inserts allocate nothing.
  void reserve_more(size_type n) {
    if (items_.capacity() - items_.size() < n)
      items_.reserve(std::max(items_.size() + n, 2 * items_.size()));
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }
  size_type erase(int32_t v) {
    auto it = std::lower_bound(items_.begin(), items_.end(), v);
    if (it == items_.end() || *it != v) return 0;
    items_.erase(it);
    return 1;
  }
  const_iterator erase(const_iterator it) { return items_.erase(it); }

  // Takes the values in any order (duplicates allowed); the vector given
  // becomes the set's storage.
  void assign_unsorted(std::vector<int32_t>&& values) {
    items_ = std::move(values);
    Sort_unique();
  }

  friend bool operator==(const index_set& a, const index_set& b) { return a.items_ == b.items_; }
  friend bool operator!=(const index_set& a, const index_set& b) { return !(a == b); }
  friend bool operator<(const index_set& a, const index_set& b) { return a.items_ < b.items_; }
  friend bool operator==(const index_set& a, const std::set<int32_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const std::set<int32_t>& a, const index_set& b) { return b == a; }
  friend bool operator!=(const index_set& a, const std::set<int32_t>& b) { return !(a == b); }
  friend bool operator!=(const std::set<int32_t>& a, const index_set& b) { return !(b == a); }

private:
  std::vector<int32_t> items_;  // ascending, no duplicates

  void Sort_unique() {
    if (!std::is_sorted(items_.begin(), items_.end())) std::sort(items_.begin(), items_.end());
    items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
  }
};

inline void swap(index_set& a, index_set& b) noexcept { a.swap(b); }

// Writes "{" the elements in ascending order separated by "," "}", as a
// std::set is written.
std::ostream& operator<<(std::ostream& out, const index_set& s);

#endif
