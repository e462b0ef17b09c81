// bddpp_memo.cpp: the memo of the rebuilding walks.
#include "bddpp_memo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bddpp_tables.h"
#include "out_of_memory.h"

static const size_t kFirstSlots = 1024;

bdd_memo_storage::~bdd_memo_storage() {
  std::free(slots);
  delete next;
}

void bdd_memo_storage::Grow() {
  const size_t size = slots ? 2 * (mask + 1) : kFirstSlots;
  const size_t bytes = size * sizeof(Slot);
  Slot* fresh =
      static_cast<Slot*>(Memory_request_refused() ? nullptr : std::aligned_alloc(64, bytes));
  if (!fresh) throw std::bad_alloc();
  bdd_map_now(fresh, bytes);
  std::memset(static_cast<void*>(fresh), 0, bytes);
  // the list of the slots taken is made before anything changes: a growth
  // that fails leaves the storage as it was
  std::vector<uint32_t> moved;
  try {
    moved.reserve(std::max(taken.size(), size / 2));
  } catch (...) {
    std::free(fresh);
    throw;
  }
  Slot* old = slots;
  slots = fresh;
  mask = size - 1;
  shift = 64 - __builtin_ctzll(size);
  for (uint32_t k : taken) {
    const Slot& x = old[k];
    size_t i = Home(x.key, shift);
    while (slots[i].key) i = (i + 1) & mask;
    slots[i] = x;
    moved.push_back(static_cast<uint32_t>(i));
  }
  taken.swap(moved);
  std::free(old);
}

bdd_memo_storage::Slot& bdd_memo_storage::Take(const bdd_node* n) {
  if (!slots || 2 * (taken.size() + 1) > mask + 1) Grow();
  size_t i = Home(n, shift);
  for (; slots[i].key; i = (i + 1) & mask)
    if (slots[i].key == n) return slots[i];
  taken.push_back(static_cast<uint32_t>(i));  // first: a slot taken is always listed
  Slot& x = slots[i];
  x.key = n;
  x.results[0] = x.results[1] = 0;
  return x;
}

void bdd_memo_storage::Release() {
  for (uint32_t k : taken) slots[k].key = nullptr;
  taken.clear();
}

bdd_rebuild_memo::bdd_rebuild_memo(bddpp_manager* m, bool on) {
  if (!on) return;
  storage = m->memo_storage;  // made with the manager
  while (storage->busy) {  // a walk within a walk takes the next one
    if (!storage->next) storage->next = new bdd_memo_storage;
    storage = storage->next;
  }
  storage->busy = true;
}

bdd_rebuild_memo::~bdd_rebuild_memo() {
  if (!storage) return;
  storage->Release();
  storage->busy = false;
}
