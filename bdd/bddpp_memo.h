// bddpp_memo.h: the memo of the walks that rebuild functions node by node
// (substitution, renaming, cutting the order, copies between managers).
#ifndef BDDPP_MEMO_H
#define BDDPP_MEMO_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bddpp_internal.h"

// Room for the rebuild memos of one manager: an open-addressing table from
// node to results, kept from one walk to the next (each walk empties the
// slots it took), so that only a manager's first walks map its pages.
class bdd_memo_storage {
public:
  // Empty: the first result remembered takes the room of a first walk's
  // nodes, so that a manager that never rebuilds holds none.
  bdd_memo_storage() = default;
  ~bdd_memo_storage();
  bdd_memo_storage(const bdd_memo_storage&) = delete;
  bdd_memo_storage& operator=(const bdd_memo_storage&) = delete;

  struct Slot {
    const bdd_node* key;  // null: a free slot
    uint64_t results[2];  // for the links +1 and -1: node's address << 2 | 2 | (1 for link -1); 0 unknown
  };
  static size_t Home(const bdd_node* n, int shift) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(n) * 0x9E3779B97F4A7C15ull) >> shift);
  }
  // The slot of n, taken if need be (its results then unknown).
  Slot& Take(const bdd_node* n);
  // Frees the slots taken since the last call.
  void Release();
  // Forgets the results whose node is doomed(node).
  template <class P>
  void Forget_results_if(P doomed) {
    for (uint32_t k : taken)
      for (uint64_t& w : slots[k].results)
        if (w && doomed(reinterpret_cast<const bdd_node*>(w >> 2))) w = 0;
  }

  Slot* slots = nullptr;
  size_t mask = 0;
  int shift = 64;
  bool busy = false;                 // a walk uses it
  bdd_memo_storage* next = nullptr;  // for a walk within a walk (owned)

private:
  void Grow();
  std::vector<uint32_t> taken;  // slots taken by the walk under way
};

// The memo of one walk that rebuilds functions: the result of each (node,
// link) met, so that a node reached again is not walked again. A result
// forgotten would be worked out again by the same operations on the same
// operands, which find every node they make already in the unique table:
// the memo only saves work. A node with one reference has one parent at
// most in the walk (a node made meanwhile may refer to it, but is not
// walked): it is reached once by link, and takes no entry.
class bdd_rebuild_memo {
public:
  // A memo of the walks over m's nodes; an idle one (on false) keeps nothing.
  bdd_rebuild_memo(bddpp_manager* m, bool on);
  ~bdd_rebuild_memo();
  bdd_rebuild_memo(const bdd_rebuild_memo&) = delete;
  bdd_rebuild_memo& operator=(const bdd_rebuild_memo&) = delete;

  // The result of (link, n), if known: the node, its link in r_link.
  bdd_node* Find(const bdd_node* n, int32_t link, int32_t& r_link) const {
    if (!entered || n->ref_count == 1) return nullptr;
    const bdd_memo_storage::Slot* slots = storage->slots;
    for (size_t i = bdd_memo_storage::Home(n, storage->shift);; i = (i + 1) & storage->mask) {
      const bdd_memo_storage::Slot& x = slots[i];
      if (x.key == n) {
        const uint64_t w = x.results[link < 0];
        if (!w) return nullptr;
        r_link = (w & 1) ? -1 : 1;
        return reinterpret_cast<bdd_node*>(w >> 2);
      }
      if (!x.key) return nullptr;
    }
  }
  void Remember(const bdd_node* n, int32_t link, const bdd_node* r, int32_t r_link) {
    if (!storage || n->ref_count == 1) return;
    storage->Take(n).results[link < 0] =
        uint64_t(reinterpret_cast<uintptr_t>(r)) << 2 | 2u | (r_link < 0 ? 1u : 0u);
    entered = true;
  }

  // Forgets the results that a collection frees (doomed(node) true): a
  // walk that collects as it goes holds every node it still needs but those
  // it only remembers, which it works out again when it meets them again.
  template <class P>
  void Forget_results_if(P doomed) {
    if (storage && entered) storage->Forget_results_if(doomed);
  }

private:
  bdd_memo_storage* storage = nullptr;  // null for an idle memo
  bool entered = false;                 // a result is kept
};

#endif
