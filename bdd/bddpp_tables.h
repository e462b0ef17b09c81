// bddpp_tables.h: the manager's internal tables (not part of the public
// interface): the node pool, the unique table keyed on the whole node, the
// table of shared supports and the computed table of the Boolean operations.
#ifndef BDDPP_TABLES_H
#define BDDPP_TABLES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bddpp.h"

// Storage for nodes: chunks with stable addresses and a free list. Freeing
// the pool frees every chunk at once; node destructors are not run.
class bdd_node_pool {
public:
  bdd_node_pool() = default;
  ~bdd_node_pool();
  bdd_node_pool(const bdd_node_pool&) = delete;
  bdd_node_pool& operator=(const bdd_node_pool&) = delete;

  // Raw storage for one node.
  void* Allocate() {
    if (free_list) {
      Slot* s = free_list;
      free_list = s->next;
      return s;
    }
    if (used == chunk_size) New_chunk();
    return &chunks.back()[used++];
  }
  // Gives back the storage of a node already destroyed.
  void Release(void* p) {
    Slot* s = static_cast<Slot*>(p);
    s->next = free_list;
    free_list = s;
  }

private:
  union Slot {
    Slot* next;
    alignas(bdd_node) unsigned char storage[sizeof(bdd_node)];
  };
  void New_chunk();
  std::vector<Slot*> chunks;
  size_t chunk_size = 0;
  size_t used = 0;
  Slot* free_list = nullptr;
};

// The unique table: a hash table keyed on (variable id, then node, else node,
// else link), chained through bdd_node::next_in_table.
class bdd_unique_table {
public:
  bdd_unique_table();
  bdd_unique_table(const bdd_unique_table&) = delete;
  bdd_unique_table& operator=(const bdd_unique_table&) = delete;

  // The node of that key, or null. A miss remembers the key so that the
  // insertion that follows costs no second search.
  bdd_node* Find(int32_t var_id, int32_t else_link, bdd_node* t, bdd_node* e) {
    size_t h = Hash(var_id, else_link, t, e);
    for (bdd_node* n = buckets[h & mask]; n; n = n->next_in_table)
      if (n->then_node == t && n->else_node == e && n->var_id == var_id &&
          n->else_link == else_link)
        return n;
    missed_hash = h;
    missed_var = var_id;
    missed_link = else_link;
    missed_then = t;
    missed_else = e;
    return nullptr;
  }
  // Enters n, replacing a node with the same key.
  void Insert(bdd_node* n);
  // Removes the node with n's key, if there is one.
  void Remove(const bdd_node* n);
  size_t Size() const { return count; }

  // Calls visit(node) for every node of the table.
  template <class F>
  void For_each(F visit) const {
    for (bdd_node* head : buckets)
      for (bdd_node* n = head; n;) {
        bdd_node* next = n->next_in_table;
        visit(n);
        n = next;
      }
  }

private:
  static size_t Hash(int32_t var_id, int32_t else_link, const bdd_node* t, const bdd_node* e) {
    uint64_t h = static_cast<uint32_t>(var_id);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(t->global_id);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(e->global_id);
    h = h * 0x9E3779B97F4A7C15ull + (else_link > 0 ? 1u : 0u);
    return static_cast<size_t>(h ^ (h >> 29));
  }
  void Grow();
  std::vector<bdd_node*> buckets;
  size_t mask;
  size_t count = 0;
  size_t missed_hash = 0;
  int32_t missed_var = -9;
  int32_t missed_link = 0;
  bdd_node* missed_then = nullptr;
  bdd_node* missed_else = nullptr;
};

// Supports shared by every node with the same set of variable ids; a support
// is freed when its last node goes.
class bdd_support_table {
public:
  bdd_support_table();
  ~bdd_support_table();
  bdd_support_table(const bdd_support_table&) = delete;
  bdd_support_table& operator=(const bdd_support_table&) = delete;

  // The shared support of var_id plus the supports of t and e, with one
  // more user.
  const bdd_support* Node_support(int32_t var_id, const bdd_support* t, const bdd_support* e);
  // One user less; the support is freed with its last user.
  void Release(const bdd_support* s);

  // Support of a node without manager, owned by that node.
  static bdd_support* Make_private(int32_t var_id, const bdd_support* t, const bdd_support* e);

private:
  static void Merge(int32_t var_id, const bdd_support* t, const bdd_support* e,
                    std::vector<int32_t>& out);
  static uint64_t Hash(const std::vector<int32_t>& ids);
  const bdd_support* Intern(const std::vector<int32_t>& ids);
  void Grow();

  struct Union_entry {
    const bdd_support* t;
    const bdd_support* e;
    int32_t var_id;
    const bdd_support* result;
  };
  std::vector<bdd_support*> buckets;
  size_t count = 0;
  std::vector<Union_entry> unions;   // recent (var, t, e) -> support
  bool unions_stale = false;
  std::vector<int32_t> scratch;
};

// The computed table: a direct-mapped cache of results of the recursive
// operations, keyed on two nodes and a tag (operation and links). It holds
// raw node pointers, so it is emptied whenever nodes are freed.
class bdd_computed_table {
public:
  enum : uint32_t { CONJUNCTION = 0, LITERAL_COFACTOR = 4 };

  bdd_computed_table();
  bdd_computed_table(const bdd_computed_table&) = delete;
  bdd_computed_table& operator=(const bdd_computed_table&) = delete;

  // Looks the key up; on a hit sets r and link and returns true.
  bool Find(const bdd_node* f, const bdd_node* g, uint32_t tag, bdd_node*& r, int32_t& link) const {
    const Entry& x = entries[Slot(f, g, tag)];
    if (x.f != f || x.g != g || x.tag != tag) return false;
    r = x.r;
    link = x.link;
    return true;
  }
  void Insert(bdd_node* f, bdd_node* g, uint32_t tag, bdd_node* r, int32_t link) {
    Entry& x = entries[Slot(f, g, tag)];
    x.f = f;
    x.g = g;
    x.r = r;
    x.tag = tag;
    x.link = link;
  }
  void Clear();
  // Grows the table (emptying it) when the node count outgrows it.
  void Fit(size_t nodes);

private:
  struct Entry {
    const bdd_node* f = nullptr;
    const bdd_node* g = nullptr;
    bdd_node* r = nullptr;
    uint32_t tag = 0;
    int32_t link = 0;
  };
  size_t Slot(const bdd_node* f, const bdd_node* g, uint32_t tag) const {
    uint64_t h = reinterpret_cast<uintptr_t>(f) * 0x9E3779B97F4A7C15ull;
    h ^= reinterpret_cast<uintptr_t>(g) * 0xC2B2AE3D27D4EB4Full;
    h += tag * 0x165667B19E3779F9ull;
    return static_cast<size_t>(h ^ (h >> 32)) & mask;
  }
  std::vector<Entry> entries;
  size_t mask;
};

// A small open-addressing map from node to a value, for the memos of one
// walk of the diagram.
template <class V>
class bdd_node_memo {
public:
  bdd_node_memo() : keys(16, nullptr), values(16), mask(15) {}
  V* Find(const bdd_node* n) {
    for (size_t i = Hash(n) & mask;; i = (i + 1) & mask) {
      if (keys[i] == n) return &values[i];
      if (!keys[i]) return nullptr;
    }
  }
  void Insert(const bdd_node* n, const V& v) {
    if (2 * (count + 1) > keys.size()) Grow();
    Put(n, v);
  }

private:
  static size_t Hash(const bdd_node* n) {
    uint64_t h = reinterpret_cast<uintptr_t>(n) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 20);
  }
  void Put(const bdd_node* n, const V& v) {
    size_t i = Hash(n) & mask;
    while (keys[i] && keys[i] != n) i = (i + 1) & mask;
    if (!keys[i]) ++count;
    keys[i] = n;
    values[i] = v;
  }
  void Grow() {
    std::vector<const bdd_node*> old_keys(keys.size() * 2, nullptr);
    std::vector<V> old_values(values.size() * 2);
    old_keys.swap(keys);
    old_values.swap(values);
    mask = keys.size() - 1;
    count = 0;
    for (size_t i = 0; i < old_keys.size(); ++i)
      if (old_keys[i]) Put(old_keys[i], old_values[i]);
  }
  std::vector<const bdd_node*> keys;
  std::vector<V> values;
  size_t mask;
  size_t count = 0;
};

// Fills array (nb_vars entries, by order index) with the literals of the
// cube (link, n) as Bdd_node_to_literals does, warnings included. Returns
// true when no warning was written.
bool bdd_cube_literals(bddpp_manager* m, int32_t link, const bdd_node* n, int* array);

#endif
