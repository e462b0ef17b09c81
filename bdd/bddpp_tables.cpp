// bddpp_tables.cpp: node pool, unique table, shared supports and computed
// table of the BDD manager.
#include "bddpp_tables.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Node pool

bdd_node_pool::~bdd_node_pool() {
  for (Slot* c : chunks) delete[] c;
}

// Starts a new chunk, twice as large as the last one (up to 64k nodes).
void bdd_node_pool::New_chunk() {
  chunk_size = chunk_size == 0 ? 256 : std::min<size_t>(chunk_size * 2, 65536);
  chunks.push_back(new Slot[chunk_size]);
  used = 0;
}

// ---------------------------------------------------------------------------
// Unique table

bdd_unique_table::bdd_unique_table() : buckets(1024, nullptr), mask(1023) {}

void bdd_unique_table::Insert(bdd_node* n) {
  size_t h;
  if (n->var_id == missed_var && n->else_link == missed_link && n->then_node == missed_then &&
      n->else_node == missed_else) {
    h = missed_hash;  // known absent: the last search missed this key
  } else {
    h = Hash(n->var_id, n->else_link, n->then_node, n->else_node);
    for (bdd_node** link = &buckets[h & mask]; *link; link = &(*link)->next_in_table) {
      bdd_node* old = *link;
      if (old->then_node == n->then_node && old->else_node == n->else_node &&
          old->var_id == n->var_id && old->else_link == n->else_link) {
        n->next_in_table = old->next_in_table;  // replace the entry's node
        *link = n;
        missed_var = -9;
        return;
      }
    }
  }
  missed_var = -9;
  n->next_in_table = buckets[h & mask];
  buckets[h & mask] = n;
  if (++count > buckets.size()) Grow();
}

void bdd_unique_table::Remove(const bdd_node* n) {
  size_t h = Hash(n->var_id, n->else_link, n->then_node, n->else_node);
  for (bdd_node** link = &buckets[h & mask]; *link; link = &(*link)->next_in_table) {
    bdd_node* old = *link;
    if (old->then_node == n->then_node && old->else_node == n->else_node &&
        old->var_id == n->var_id && old->else_link == n->else_link) {
      *link = old->next_in_table;
      --count;
      return;
    }
  }
}

// Doubles the bucket array and rehashes every node.
void bdd_unique_table::Grow() {
  std::vector<bdd_node*> old(buckets.size() * 2, nullptr);
  old.swap(buckets);
  mask = buckets.size() - 1;
  for (bdd_node* head : old)
    for (bdd_node* n = head; n;) {
      bdd_node* next = n->next_in_table;
      size_t h = Hash(n->var_id, n->else_link, n->then_node, n->else_node) & mask;
      n->next_in_table = buckets[h];
      buckets[h] = n;
      n = next;
    }
  missed_var = -9;
}

// ---------------------------------------------------------------------------
// Shared supports

bdd_support_table::bdd_support_table() : buckets(256, nullptr), unions(1u << 12) {}

bdd_support_table::~bdd_support_table() {
  for (bdd_support* head : buckets)
    for (bdd_support* s = head; s;) {
      bdd_support* next = s->next;
      delete s;
      s = next;
    }
}

// Writes into out the ascending union of the two supports and var_id.
void bdd_support_table::Merge(int32_t var_id, const bdd_support* t, const bdd_support* e,
                              std::vector<int32_t>& out) {
  static const std::vector<int32_t> none;
  const std::vector<int32_t>& a = t ? t->ids : none;
  const std::vector<int32_t>& b = e ? e->ids : none;
  out.clear();
  out.reserve(a.size() + b.size() + 1);
  bool placed = false;
  size_t i = 0, j = 0;
  auto put = [&](int32_t v) {
    if (!placed && var_id <= v) {
      if (var_id != v) out.push_back(var_id);
      placed = true;
    }
    if (out.empty() || out.back() != v) out.push_back(v);
  };
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i] < b[j])) {
      put(a[i++]);
    } else if (i == a.size() || b[j] < a[i]) {
      put(b[j++]);
    } else {
      put(a[i++]);
      ++j;
    }
  }
  if (!placed) out.push_back(var_id);
}

uint64_t bdd_support_table::Hash(const std::vector<int32_t>& ids) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t v : ids) h = (h ^ static_cast<uint32_t>(v)) * 1099511628211ull;
  return h ^ (h >> 31);
}

const bdd_support* bdd_support_table::Intern(const std::vector<int32_t>& ids) {
  uint64_t h = Hash(ids);
  size_t slot = static_cast<size_t>(h) & (buckets.size() - 1);
  for (bdd_support* s = buckets[slot]; s; s = s->next)
    if (s->hash == h && s->ids == ids) return s;
  bdd_support* s = new bdd_support;
  s->ids = ids;
  s->hash = h;
  s->next = buckets[slot];
  buckets[slot] = s;
  if (++count > buckets.size()) Grow();
  return s;
}

void bdd_support_table::Grow() {
  std::vector<bdd_support*> old(buckets.size() * 2, nullptr);
  old.swap(buckets);
  for (bdd_support* head : old)
    for (bdd_support* s = head; s;) {
      bdd_support* next = s->next;
      size_t slot = static_cast<size_t>(s->hash) & (buckets.size() - 1);
      s->next = buckets[slot];
      buckets[slot] = s;
      s = next;
    }
}

const bdd_support* bdd_support_table::Node_support(int32_t var_id, const bdd_support* t,
                                                   const bdd_support* e) {
  if (unions_stale) {
    std::fill(unions.begin(), unions.end(), Union_entry{nullptr, nullptr, -1, nullptr});
    unions_stale = false;
  }
  uint64_t h = (reinterpret_cast<uintptr_t>(t) * 0x9E3779B97F4A7C15ull) ^
               (reinterpret_cast<uintptr_t>(e) * 0xC2B2AE3D27D4EB4Full) ^
               (static_cast<uint64_t>(static_cast<uint32_t>(var_id)) * 0x165667B19E3779F9ull);
  Union_entry& u = unions[static_cast<size_t>(h ^ (h >> 32)) & (unions.size() - 1)];
  const bdd_support* s;
  if (u.result && u.t == t && u.e == e && u.var_id == var_id) {
    s = u.result;
  } else {
    Merge(var_id, t, e, scratch);
    s = Intern(scratch);
    u = Union_entry{t, e, var_id, s};
  }
  ++const_cast<bdd_support*>(s)->users;
  return s;
}

void bdd_support_table::Release(const bdd_support* s) {
  bdd_support* m = const_cast<bdd_support*>(s);
  if (--m->users > 0) return;
  size_t slot = static_cast<size_t>(m->hash) & (buckets.size() - 1);
  for (bdd_support** link = &buckets[slot]; *link; link = &(*link)->next)
    if (*link == m) {
      *link = m->next;
      --count;
      break;
    }
  delete m;
  unions_stale = true;  // the union cache may name the freed support
}

bdd_support* bdd_support_table::Make_private(int32_t var_id, const bdd_support* t,
                                             const bdd_support* e) {
  bdd_support* s = new bdd_support;
  Merge(var_id, t, e, s->ids);
  s->hash = Hash(s->ids);
  s->users = -1;  // owned by its node, not by a table
  return s;
}

// ---------------------------------------------------------------------------
// Computed table

bdd_computed_table::bdd_computed_table() : entries(1u << 14), mask((1u << 14) - 1) {}

void bdd_computed_table::Clear() { std::fill(entries.begin(), entries.end(), Entry()); }

void bdd_computed_table::Fit(size_t nodes) {
  const size_t largest = size_t(1) << 21;
  if (entries.size() >= largest || nodes <= entries.size()) return;
  size_t n = entries.size();
  while (n < nodes && n < largest) n *= 2;
  std::vector<Entry>(n).swap(entries);
  mask = n - 1;
}
