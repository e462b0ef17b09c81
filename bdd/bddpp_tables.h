// bddpp_tables.h: the manager's internal tables (not part of the public
// interface): the node pool, the unique table keyed on the whole node, the
// table of shared supports and the computed table of the Boolean operations.
#ifndef BDDPP_TABLES_H
#define BDDPP_TABLES_H

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bddpp_internal.h"

// Storage of that size, 64-byte aligned, zero-filled. Large blocks come
// straight from the system (zero already, and given back to it when freed);
// their pages are mapped at once unless map_now is false (see bdd_map_now).
void* bdd_allocate_zeroed(size_t bytes, bool map_now = true);
void bdd_free_zeroed(void* p, size_t bytes);
// Keeps a block that bdd_allocate_zeroed gave, no longer used, for a later
// request of the same size (a table of a manager going, whose successor
// asks for the same); false when it is not kept (the caller frees it).
bool bdd_keep_for_reuse(void* p, size_t bytes);
// Whether a block of that size has pages of its own (from the system, not
// from malloc), which may be given back while the block is still held.
bool bdd_owns_pages(size_t bytes);
// Maps at once the whole pages within [p, p + bytes), contents unchanged:
// one call instead of a fault per page, for memory about to be written in
// full. A range of a few pages is left to the faults.
void bdd_map_now(void* p, size_t bytes);

// A fixed-size array of zero-filled plain records.
template <class T>
class bdd_big_array {
public:
  explicit bdd_big_array(size_t n, bool map_now = true)
      : data_(static_cast<T*>(bdd_allocate_zeroed(n * sizeof(T), map_now))), size_(n) {}
  ~bdd_big_array() { bdd_free_zeroed(data_, size_ * sizeof(T)); }
  bdd_big_array(const bdd_big_array&) = delete;
  bdd_big_array& operator=(const bdd_big_array&) = delete;
  void swap(bdd_big_array& o) {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
  }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  size_t size() const { return size_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  void clear_all() { std::memset(static_cast<void*>(data_), 0, size_ * sizeof(T)); }
  // Leaves the storage for a later array of the same size, where it is
  // kept (see bdd_keep_for_reuse); the array is then empty.
  void release_for_reuse() {
    if (data_ && bdd_keep_for_reuse(data_, size_ * sizeof(T))) {
      data_ = nullptr;
      size_ = 0;
    }
  }

private:
  T* data_;
  size_t size_;
};

// Storage for the nodes of one manager: blocks of 2 MB aligned on 2 MB
// (see bdd_node_block), stable addresses and a free list. A block's pages
// are mapped in steps as the nodes fill it, and the first block reserves
// its address space in steps too, so that a small manager holds and
// reserves little memory. Freeing the pool frees every block at once; node
// destructors are not run. A free place carries a tag where a node keeps
// its variable id, so that a sweep of the blocks tells nodes from free
// places.
class bdd_node_pool {
public:
  explicit bdd_node_pool(bddpp_manager* m) : manager(m) {}
  ~bdd_node_pool();
  bdd_node_pool(const bdd_node_pool&) = delete;
  bdd_node_pool& operator=(const bdd_node_pool&) = delete;

  // Raw storage for one node. The free place given next is fetched
  // meanwhile: after a collection the free places lie between the nodes
  // kept, each on a line of its own that is seldom in the caches.
  void* Allocate() {
    if (free_list) {
      Slot* s = free_list;
      free_list = Slot::At(s->free.next);
      __builtin_prefetch(free_list, 1);
      return s;
    }
    if (used == mapped) Map_more();
    return Base(blocks.size() - 1) + used++;
  }
  // Gives back the storage of a node already destroyed.
  void Release(void* p) {
    Slot* s = static_cast<Slot*>(p);
    s->free.next = Slot::Link(free_list);
    s->free.tag = kFreeTag;
    free_list = s;
  }

  // Calls visit(node) for every node of the pool, in address order within
  // each block; visit must not free the node.
  template <class F>
  void For_each(F visit) {
    for (size_t c = 0; c < blocks.size(); ++c) {
      Slot* first = Base(c) + bdd_node_block::kHeaderPlaces;
      Slot* last = Base(c) + End(c);
      for (Slot* s = first; s != last; ++s)
        if (s->free.tag != kFreeTag) visit(reinterpret_cast<bdd_node*>(s->storage));
    }
  }
  // Destroys every node for which doomed(node) holds, calls kept(node) for
  // every other one, and rebuilds the free list from every free place,
  // lowest address first, so that the nodes made next lie side by side.
  // A doomed node has let go of its children already (its links are null):
  // in a block without side tables its destructor would have nothing left
  // to give back, so it is not run there.
  template <class F, class G>
  void Free_where(F doomed, G kept) {
    free_list = nullptr;
    for (size_t c = blocks.size(); c-- > 0;) {
      const bdd_node_block* block = blocks[c];
      const bool bare = !block->walks && !block->marks && !block->supports;
      Slot* first = Base(c) + bdd_node_block::kHeaderPlaces;
      for (Slot* s = Base(c) + End(c); s-- != first;) {
        if (s->free.tag != kFreeTag) {
          bdd_node* n = reinterpret_cast<bdd_node*>(s->storage);
          if (!doomed(n)) {
            kept(n);
            continue;
          }
          if (!bare) n->~bdd_node();
          s->free.tag = kFreeTag;
        }
        s->free.next = Slot::Link(free_list);
        free_list = s;
      }
    }
  }
  // Sets the walk stamp of every node of the pool to 0.
  void Clear_walk_stamps();
  // The places of block b whose pages are mapped.
  size_t Mapped_places(const bdd_node_block* b) const {
    return b == blocks.back() ? mapped : b == blocks.front() ? Places(0) : bdd_node_block::kPlaces;
  }
  // The bytes of address space that the blocks reserve.
  size_t Reserved_bytes() const;

private:
  // The word of the variable id and else link of no node: else link -128.
  static constexpr int32_t kFreeTag = INT32_MIN;
  union Slot;
  struct Free_slot {
    uint32_t next;    // the link of the next free place (0: none)
    uint32_t unused;  // where a node keeps its else child
    int32_t tag;      // where a node keeps its variable id and else link
  };
  union Slot {
    Free_slot free;
    unsigned char storage[sizeof(bdd_node)];
    static uint32_t Link(const Slot* s) { return bdd_node_ref(reinterpret_cast<const bdd_node*>(s)).bits; }
    static Slot* At(uint32_t link) { return reinterpret_cast<Slot*>(bdd_node_block::Node(link)); }
  };
  static_assert(sizeof(Slot) == bdd_node_block::kPlaceBytes, "a place holds one node");
  static_assert(offsetof(Free_slot, tag) + sizeof(int32_t) == offsetof(bdd_node, ref_count),
                "a free place's tag lies where a node keeps its variable id and else link");
  Slot* Base(size_t c) const { return reinterpret_cast<Slot*>(blocks[c]); }
  // The places of block c: the first block's grow with it.
  size_t Places(size_t c) const {
    return c == 0 ? first_bytes / bdd_node_block::kPlaceBytes : bdd_node_block::kPlaces;
  }
  // One past the last place given out in block c.
  size_t End(size_t c) const { return c + 1 == blocks.size() ? used : Places(c); }
  // Maps the next pages of the last block, grows the first block, or
  // starts a block.
  void Map_more();
  void Start_block();
  // Whether the first block, full and the only one, grew in place.
  bool Grow_first_block();
  bddpp_manager* manager;
  std::vector<bdd_node_block*> blocks;
  size_t used = 0;    // places given out in the last block (the header's counted)
  size_t mapped = 0;  // places of the last block whose pages are mapped
  size_t first_bytes = 0;  // the address space of the first block
  Slot* free_list = nullptr;
};

// The unique table: an open-addressing hash table keyed on (variable id,
// then node, else node, else link), in buckets of one cache line. A bucket
// holds twelve entries, each the node's link (see bdd_node_ref) and a tag of
// 8 bits of the key's hash; a search compares the twelve tags at once and
// reads a node only when its tag agrees, so that a hit costs the bucket's
// line and the node's. A key's home bucket is given by the top bits of its
// hash; an entry whose home is full goes to the next bucket with room, the
// first after the last, and each bucket counts the entries that went past
// it that way, so that a search stops at the first bucket on its way that
// none went past.
class bdd_unique_table {
public:
  bdd_unique_table();
  ~bdd_unique_table();
  bdd_unique_table(const bdd_unique_table&) = delete;
  bdd_unique_table& operator=(const bdd_unique_table&) = delete;

  // The node of that key, or null. A miss remembers where its search
  // stopped and the first free entry it met on the way, so that the
  // Insert_missed that follows costs no second search.
  __attribute__((always_inline)) bdd_node* Find(int32_t var_id, int32_t else_link, bdd_node* t,
                                                bdd_node* e) {
    const uint64_t h = Hash(var_id, else_link, t, e);
    const uint32_t tag = Tag(h);
    const size_t home = Home(h);
    size_t b = home, free_bucket = kNone;
    for (;;) {
      const Bucket& k = buckets[b];
      for (unsigned match = k.Matching(tag); match; match &= match - 1) {
        bdd_node* n = bdd_node_block::Node(k.links[__builtin_ctz(match)]);
        if (Same_key(n, var_id, else_link, t, e)) return n;
      }
      if (k.passing == 0) break;
      if (free_bucket == kNone && k.Matching(0)) free_bucket = b;
      if (Next(b) == home) break;  // every bucket was gone past
      b = Next(b);
    }
    missed_home = home;
    missed_bucket = free_bucket == kNone ? b : free_bucket;
    missed_hash = h;
    missed_generation = generation;
    return nullptr;
  }
  // Makes room for `more` nodes beyond those held, growing the bucket
  // array if need be, so that entering them asks for no memory: a growth
  // that fails leaves the table as it was, and a node is made only once its
  // place in the table is sure.
  void Make_room(size_t more = 1) {
    if (Over_full(count + more, size_)) Grow_for(count + more);
  }
  // Whether entering `more` nodes beyond those held asks for a larger
  // bucket array.
  bool Wants_room(size_t more = 1) const { return Over_full(count + more, size_); }
  // Make_room for a table that holds exactly the nodes that
  // for_each(put) passes to put: a small bucket array is placed anew from
  // them, in the order given (see the definition).
  template <class F>
  void Make_room_from(F for_each, size_t more = 1);
  // Enters n, replacing a node with the same key.
  void Insert(bdd_node* n);
  // Enters n, whose key the last Find missed, in the free entry that Find
  // met, when nothing changed the table since. Make_room went first.
  __attribute__((always_inline)) void Insert_missed(bdd_node* n) {
    if (missed_generation != generation) {
      Insert(n);
      return;
    }
    Bucket& k = buckets[missed_bucket];
    if (const unsigned empty = k.Matching(0)) {
      for (size_t b = missed_home; b != missed_bucket; b = Next(b)) buckets[b].Pass();
      k.Put(static_cast<unsigned>(__builtin_ctz(empty)), Tag(missed_hash), n);
    } else {
      Place(missed_hash, n);  // every bucket on the way was full
    }
    ++generation;
    ++count;
  }
  // Keeps only the nodes for which keep(node) holds; the bucket array
  // halves while they would fill less than a 16th of it.
  template <class F>
  void Keep_if(F keep) {
    size_t kept = 0;
    const size_t n = size_;
    for (size_t b = 0; b < n; ++b) {
      if (b + 1 < n) buckets[b + 1].Prefetch_nodes();
      Bucket& k = buckets[b];
      for (unsigned i = 0; i < kEntries; ++i) {
        if (!k.links[i]) continue;
        if (keep(bdd_node_block::Node(k.links[i])))
          ++kept;
        else
          k.Clear(i);  // the counts of the entries that went past are worked out below
      }
    }
    size_t size = n;
    while (Too_large(size, kept)) size /= 2;
    count = kept;
    if (size != n && Try_resize(size)) return;
    Close_gaps();
  }
  // Empties the table, sized as Keep_if sizes it for `expected` nodes, to
  // be filled again through a Refill: the nodes a collection keeps, whose
  // keys are known to differ. Neither throws: a table whose bucket array of
  // the new size cannot be had keeps the array it has, which held every
  // node before.
  void Restart(size_t expected);
  // Enters nodes whose keys are in no entry and differ, with no growth
  // (Restart made room), in the order given; each node's home bucket is
  // fetched while the few nodes given before it are entered.
  class Refill {
  public:
    explicit Refill(bdd_unique_table& table) : table_(table) {}
    ~Refill() {
      for (size_t k = 0; k < kAhead; ++k) Enter(pending_[(given_ + k) % kAhead]);
    }
    Refill(const Refill&) = delete;
    Refill& operator=(const Refill&) = delete;
    void Put(bdd_node* n) {
      const uint64_t h = Hash_of(n);
      __builtin_prefetch(&table_.buckets[table_.Home(h)], 1);
      Pending& slot = pending_[given_++ % kAhead];
      Enter(slot);
      slot = Pending{n, h};
    }

  private:
    static constexpr size_t kAhead = 16;
    struct Pending {
      bdd_node* node;
      uint64_t hash;
    };
    void Enter(const Pending& p) {
      if (!p.node) return;
      table_.Place(p.hash, p.node);
      ++table_.count;
    }
    bdd_unique_table& table_;
    Pending pending_[kAhead] = {};
    size_t given_ = 0;
  };
  // Removes the node with n's key, if there is one.
  void Remove(const bdd_node* n);
  // Counts n more nodes (fewer when n is negative) as in the table though
  // out of its entries: the manager's variable nodes (see
  // bddpp_manager::var_nodes_in_slots).
  void Count_outside(ptrdiff_t n) { outside += static_cast<size_t>(n); }
  // The nodes of the entries and those kept out of them.
  size_t Size() const { return count + outside; }
  // The tests read the buckets (see bddpp_testing.h).
  friend struct bdd_unique_table_view;

  // Calls visit(node) for every node of the table; visit must not change
  // the table.
  template <class F>
  void For_each(F visit) const {
    for (const Bucket& k : buckets)
      for (unsigned i = 0; i < kEntries; ++i)
        if (k.links[i]) visit(bdd_node_block::Node(k.links[i]));
  }

private:
  static constexpr unsigned kEntries = 12;  // entries a bucket
  static constexpr size_t kNone = ~size_t(0);
  struct alignas(64) Bucket {  // all zero: empty
    uint32_t links[kEntries];  // 0: a free entry
    uint8_t tags[kEntries];    // 0 for a free entry only
    // The entries whose home bucket is this one or lies before it and that
    // lie after it; stuck at its largest value once it gets there (searches
    // then go on past this bucket until the table is placed again).
    uint16_t passing;
    uint16_t unused;
    // The entries whose tag is that one, a bit each (tag 0: the free ones).
    unsigned Matching(uint32_t tag) const {
#if defined(__SSE2__)
      const __m128i line = _mm_load_si128(reinterpret_cast<const __m128i*>(tags));
      const __m128i want = _mm_set1_epi32(static_cast<int>(tag * 0x01010101u));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(line, want))) & 0xFFFu;
#else
      unsigned bits = 0;
      for (unsigned i = 0; i < kEntries; ++i) bits |= unsigned(tags[i] == tag) << i;
      return bits;
#endif
    }
    void Put(unsigned i, uint32_t tag, const bdd_node* n) {
      links[i] = bdd_node_block::Link(n);
      tags[i] = static_cast<uint8_t>(tag);
    }
    void Clear(unsigned i) {
      links[i] = 0;
      tags[i] = 0;
    }
    // An entry is placed past this bucket, or one placed past it leaves.
    void Pass() {
      if (passing != UINT16_MAX) ++passing;
    }
    void Unpass() {
      if (passing != UINT16_MAX) --passing;
    }
    void Prefetch_nodes() const {
      for (unsigned i = 0; i < kEntries; ++i)
        if (links[i]) __builtin_prefetch(bdd_node_block::Node(links[i]));
    }
  };
  static_assert(sizeof(Bucket) == 64, "a bucket is one cache line");
  static_assert(offsetof(Bucket, tags) % 16 == 0, "the tags are read as one aligned vector");
  // The three products are independent (no chain of multiplications on
  // the way of every lookup); only the top bits are used, which each
  // product mixes from all the bits of its factor.
  static uint64_t Hash(int32_t var_id, int32_t else_link, const bdd_node* t, const bdd_node* e) {
    const uint64_t key =
        static_cast<uint64_t>(static_cast<uint32_t>(var_id)) << 1 | (else_link > 0 ? 1u : 0u);
    const uint64_t h = reinterpret_cast<uintptr_t>(t) * 0xBF58476D1CE4E5B9ull ^
                       reinterpret_cast<uintptr_t>(e) * 0x94D049BB133111EBull ^
                       (key + 1) * 0xD6E8FEB86659FD93ull;
    return h + (h << 32);
  }
  static bool Same_key(const bdd_node* n, int32_t var_id, int32_t else_link, const bdd_node* t,
                       const bdd_node* e) {
    return n->then_node == t && n->else_node == e && n->var_id == var_id &&
           n->else_link == else_link;
  }
  // The entry of the key of n, whose hash is h: its bucket and place in it.
  bool Entry_of(const bdd_node* n, uint64_t h, size_t& bucket, unsigned& place) const;
  static uint64_t Hash_of(const bdd_node* n) {
    return Hash(n->var_id, n->else_link, n->then_node, n->else_node);
  }
  // The tag of a hash: the low byte of its top half (the home takes the
  // top bits), never 0.
  static uint32_t Tag(uint64_t h) {
    const uint32_t tag = static_cast<uint8_t>(h >> 32);
    return tag ? tag : 1;
  }
  // The home bucket of a hash: its top 32 bits scaled to the bucket count
  // (the top bits themselves for a power of two), so that homes follow the
  // order of the hashes and any count serves.
  size_t Home(uint64_t h) const { return static_cast<size_t>(((h >> 32) * size_) >> 32); }
  // The bucket after b, the first after the last.
  size_t Next(size_t b) const { return b + 1 == size_ ? 0 : b + 1; }
  // Enters n (hash h) in the first bucket with room from its home on,
  // counting it in the full buckets it goes past.
  void Place(uint64_t h, const bdd_node* n) {
    for (size_t b = Home(h);; b = Next(b)) {
      Bucket& k = buckets[b];
      if (const unsigned empty = k.Matching(0)) {
        k.Put(static_cast<unsigned>(__builtin_ctz(empty)), Tag(h), n);
        return;
      }
      k.Pass();
    }
  }
  // Whether a bucket array of that size is to halve for that many nodes. A
  // collection keeps room for several times the nodes kept, so that the
  // nodes made next find it ready, but no more: a walk over the survivors
  // of a large computation looks its nodes up in a table that fits the
  // processor's caches.
  static bool Too_large(size_t size, size_t nodes) {
    return size > kFirstSize && 16 * nodes < kEntries * size;
  }
  static constexpr size_t kFirstSize = 256;   // buckets (16 KB)
  static constexpr size_t kSmallTable = 2048;  // buckets (128 KB)
  // Whether that many nodes overfill a bucket array of that size: past 7/8
  // of its entries. A search reads one line whatever the fill of its
  // bucket, and a bucket of twelve entries seldom sends one further below
  // that: a table filled to 7/8 runs as fast as one filled to 3/4, in
  // fewer buckets. A
  // collection places the survivors in an array at most 3/4 full again
  // (see Restart).
  static bool Over_full(size_t nodes, size_t size) { return 8 * nodes > 7 * kEntries * size; }
  // The largest bucket array placed anew from the nodes in the order of
  // memory (see Make_room_from): both arrays are held whole meanwhile.
  static constexpr size_t kInOrderBytes = size_t(1) << 20;
  // The size a bucket array grows to.
  static size_t Larger(size_t size);
  // The size the bucket array grows to for that many nodes.
  size_t Grown_size(size_t nodes) const {
    size_t size = size_;
    while (Over_full(nodes, size)) size = Larger(size);
    return size;
  }
  void Grow_for(size_t nodes);
  void Resize(size_t size);
  // Resize, or false with the table as it was when the new array cannot
  // be had.
  bool Try_resize(size_t size);
  void Close_gaps();
  bdd_big_array<Bucket> buckets;
  size_t size_;        // buckets in the array
  size_t count = 0;    // nodes in the entries
  size_t outside = 0;  // nodes counted but not in the entries
  uint64_t generation = 0;  // changes with every insertion, removal and growth
  size_t missed_home = 0;
  size_t missed_bucket = 0;  // the first with a free entry on the way, else where it stopped
  uint64_t missed_hash = 0;
  uint64_t missed_generation = ~uint64_t(0);
};

// Reading the nodes in the order of memory rather than through the old
// buckets takes a cache miss less a node: the pool is read in sequence and
// the new array, small enough to stay near the processor, is written with
// each home bucket fetched ahead (see Refill). A larger array moves through
// Resize, which gives the old one back as it goes.
template <class F>
void bdd_unique_table::Make_room_from(F for_each, size_t more) {
  if (!Wants_room(more)) return;
  const size_t size = Grown_size(count + more);
  if (size * sizeof(Bucket) > kInOrderBytes) {
    Resize(size);
    return;
  }
  bdd_big_array<Bucket> fresh(size);  // a growth that fails changes nothing
  fresh.swap(buckets);
  size_ = size;
  count = 0;
  ++generation;
  Refill refill(*this);
  for_each([&refill](bdd_node* n) { refill.Put(n); });
}

// The global id of the next node, counted as given. Ids are 32-bit: the
// manager stops the program rather than give one twice.
inline int32_t bddpp_manager::Take_global_id() {
  if (__builtin_expect(next_global_id == INT32_MAX, 0)) No_global_id_left();
  return next_global_id++;
}

// The search is inline in the recursive steps, which most often find the
// node; the making of a node is a call of its own.
__attribute__((always_inline)) inline bdd_node* bddpp_manager::Make_node(int32_t var_id, int32_t else_link, bdd_node* t,
                                          bdd_node* e) {
  if (t == constant_node && e == constant_node) return var_nodes[var_id];
  if (bdd_node* found = unique_table->Find(var_id, else_link, t, e)) return found;
  return Make_missed_node(var_id, else_link, t, e);
}

template <class F>
void bddpp_manager::For_each_listed_node(F visit) {
  unique_table->For_each(visit);
  if (!var_nodes_in_slots)
    for (int32_t id = 0; id < nb_vars; ++id) visit(var_nodes[id]);
}

// The number of n's shared support, or bdd_support_ref::unknown while it
// is not worked out (the constant node's and a default node's: 0, empty).
inline uint32_t bdd_support_number(const bdd_node* n) {
  if (n->var_id < 0) return 0;
  const uint32_t* supports = bdd_node_block::Of(n)->supports;
  uint32_t stored = supports ? supports[bdd_node_block::Place(n)] : 0;
  return stored ? stored - 1 : bdd_support_ref::unknown;
}
inline void bdd_set_support_number(const bdd_node* n, uint32_t number) {
  bdd_node_block::Of(n)->Supports()[bdd_node_block::Place(n)] = number + 1;
}

// The supports of the nodes of every manager, each set of variable ids
// kept once and numbered; a support is freed with its last node. Managers
// used in different threads share it: every call takes the table's lock.
// A support read through a node stays valid while the node lives (the
// node is one of its users), so its ids are read outside the lock.
class bdd_support_table {
public:
  // The table common to all managers (never destroyed).
  static bdd_support_table& Shared();

  // The support of node n (null when empty), worked out (with those of the
  // nodes below) when n does not know it yet; n is then one of its users.
  const bdd_support* Of_node(const bdd_node* n);
  // Gives n, which does not know its support yet, the support of those ids
  // (ascending, not empty) without working out those of the nodes below;
  // n is then one of its users.
  void Set_node_support(const bdd_node* n, const std::vector<int32_t>& ids);
  // One user less; the support is freed with its last user.
  void Release(uint32_t number);
  // The variable ids that the supports kept hold together.
  size_t Ids_held() {
    std::lock_guard<std::mutex> hold(lock);
    return ids_held;
  }
  // The support of that number; null for 0, the empty support.
  const bdd_support* Get(uint32_t number) {
    std::lock_guard<std::mutex> hold(lock);
    return items[number];
  }

private:
  bdd_support_table();
  uint32_t Number_of_node(const bdd_node* n);
  uint32_t Node_support(int32_t var_id, uint32_t t, uint32_t e);
  void Merge(int32_t var_id, uint32_t t, uint32_t e, std::vector<int32_t>& out) const;
  static uint64_t Hash(const std::vector<int32_t>& ids);
  uint32_t Intern(const std::vector<int32_t>& ids);
  void Grow();

  struct Union_entry {
    uint32_t t;
    uint32_t e;
    int32_t var_id;
    uint32_t result;  // 0: no entry
  };
  std::vector<bdd_support*> items;    // by number; items[0] is null
  std::vector<uint32_t> free_numbers;
  std::vector<bdd_support*> buckets;
  size_t count = 0;
  std::vector<Union_entry> unions;    // recent (var, t, e) -> support
  bool unions_stale = false;
  std::vector<int32_t> scratch;
  size_t ids_held = 0;
  std::mutex lock;
};

// The computed table: a direct-mapped cache of results of the recursive
// operations, keyed on two nodes and a tag (operation and links). It holds
// node addresses, so it is emptied whenever nodes are freed.
class bdd_computed_table {
public:
  enum : uint32_t { CONJUNCTION = 0, LITERAL_COFACTOR = 4 };

  bdd_computed_table();
  ~bdd_computed_table();
  bdd_computed_table(const bdd_computed_table&) = delete;
  bdd_computed_table& operator=(const bdd_computed_table&) = delete;

  // Looks the key up; on a hit sets r and link and returns true.
  bool Find(const bdd_node* f, const bdd_node* g, uint32_t tag, bdd_node*& r, int32_t& link) const {
    return Find_at(Place{Slot(f, g, tag), mask, f, g}, tag, r, link);
  }
  // The place of a key's entry and the key's nodes, kept between the
  // lookup and the insertion of a recursive step that looks up, computes
  // and inserts.
  struct Place {
    size_t slot;
    size_t mask;
    const bdd_node* f;
    const bdd_node* g;
  };
  // The place of the key's entry, whose line is fetched meanwhile.
  Place Locate(const bdd_node* f, const bdd_node* g, uint32_t tag) const {
    const Place place{Slot(f, g, tag), mask, f, g};
    __builtin_prefetch(&entries[place.slot]);
    return place;
  }
  // Find, at a place that Locate gave.
  bool Find_at(const Place& place, uint32_t tag, bdd_node*& r, int32_t& link) const {
    const Entry& x = entries[place.slot];
    if (x.f != place.f || x.g != place.g || x.stamp != (generation << 3 | tag)) return false;
    r = reinterpret_cast<bdd_node*>(x.r & ~uintptr_t(1));
    link = x.r & 1 ? -1 : 1;
    return true;
  }
  void Insert(const Place& place, bdd_node* f, bdd_node* g, uint32_t tag, bdd_node* r,
              int32_t link) {
    // The table may have widened in between: the place is then worked out again.
    Insert_at(place.mask == mask ? place.slot : Slot(f, g, tag), f, g, tag, r, link);
  }
  void Insert(bdd_node* f, bdd_node* g, uint32_t tag, bdd_node* r, int32_t link) {
    Insert_at(Slot(f, g, tag), f, g, tag, r, link);
  }
  // Starts a new top-level operation: the count of insertions that tells a
  // table too small for the operation starts again.
  void Start_operation() { inserts = 0; }
  // Empties the table (in constant time: entries of older generations are
  // no longer read).
  void Clear();
  // Grows the table (emptying it) when the node count outgrows it.
  void Fit(size_t nodes) {
    if (mask + 1 < kLargestFitted && nodes > mask + 1) Reset(nodes);
  }
  // Empties the table and sizes it for that many nodes, up or down.
  void Reset(size_t nodes);
  // Room for a Reset for that many nodes or fewer, so that it asks for no
  // memory: a larger array is had now (the table is then emptied), or
  // std::bad_alloc thrown with the table as it was.
  void Make_room(size_t nodes);

private:
  // Node addresses rather than links (see bdd_node_ref): a step then
  // works no link out, at the cost of an entry twice as large.
  struct Entry {  // all-zero is the empty entry
    const bdd_node* f;
    const bdd_node* g;
    uintptr_t r;     // the result's address, bit 0 set for its link -1
    uint32_t stamp;  // generation, operation tag (3 bits)
  };
  void Insert_at(size_t slot, const bdd_node* f, const bdd_node* g, uint32_t tag, bdd_node* r,
                 int32_t link) {
    Entry& x = entries[slot];
    x.f = f;
    x.g = g;
    x.r = reinterpret_cast<uintptr_t>(r) | (link < 0 ? 1u : 0u);
    x.stamp = generation << 3 | tag;
    if (++inserts > kThrashFactor * (mask + 1)) Widen();
  }
  size_t Slot(const bdd_node* f, const bdd_node* g, uint32_t tag) const {
    uint64_t h = reinterpret_cast<uintptr_t>(f) * 0x9E3779B97F4A7C15ull;
    h ^= reinterpret_cast<uintptr_t>(g) * 0xC2B2AE3D27D4EB4Full;
    h += tag * 0x165667B19E3779F9ull;
    return static_cast<size_t>(h ^ (h >> 32)) & mask;
  }
  // An operation that inserts that many times the table's size revisits
  // pairs the table has already lost: its sub-problems are then computed
  // again and again, exponentially in the depth of the diagrams. Widening
  // sooner costs more than it saves: a table out of the processor's caches
  // misses on every lookup.
  static constexpr size_t kThrashFactor = 16;
  // Sizes run from 2^12 to 2^13 entries: a small table that stays in the
  // processor's caches does better than a large one, as most operations
  // seldom meet the same pair twice. The multipliers' adders do meet their
  // pairs again across operations, but a larger table, though it saves
  // them recursive steps, saves them no time, and it slows managers that
  // run side by side (their tables then share the caches).
  static constexpr size_t kSmallestFitted = size_t(1) << 12;
  static constexpr size_t kLargestFitted = size_t(1) << 13;
  void Widen();
  void Use(size_t n);
  // The size a Reset gives for that many nodes.
  static size_t Fitted(size_t nodes) {
    size_t n = kSmallestFitted;
    while (n < nodes && n < kLargestFitted) n *= 2;
    return n;
  }
  // The entries in use are the first mask + 1 of the array; a table that
  // narrows keeps its array, so that widening again maps no page anew.
  bdd_big_array<Entry> entries;
  size_t mask;
  uint32_t generation = 1;
  size_t inserts = 0;
};

// A small open-addressing map from node to a value, for the memos of one
// walk of the diagram. Keys and values lie side by side, so that a probe
// reads one cache line.
template <class V>
class bdd_node_memo {
public:
  bdd_node_memo() : entries(kFirstSize), mask(kFirstSize - 1) {}
  V* Find(const bdd_node* n) {
    for (size_t i = Hash(n) & mask;; i = (i + 1) & mask) {
      Entry& x = entries[i];
      if (x.key == n) return &x.value;
      if (!x.key) return nullptr;
    }
  }
  void Insert(const bdd_node* n, const V& v) { Find_or_insert(n) = v; }
  // The value of n, entered as V() when n has none.
  V& Find_or_insert(const bdd_node* n) {
    if (2 * (count + 1) > entries.size()) Grow();
    size_t i = Hash(n) & mask;
    while (entries[i].key && entries[i].key != n) i = (i + 1) & mask;
    Entry& x = entries[i];
    if (!x.key) {
      ++count;
      x.key = n;
    }
    return x.value;
  }

private:
  struct Entry {
    const bdd_node* key = nullptr;
    V value = V();
  };
  static constexpr size_t kFirstSize = 64;
  static size_t Hash(const bdd_node* n) {
    uint64_t h = reinterpret_cast<uintptr_t>(n) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 20);
  }
  void Grow() {
    std::vector<Entry> old(entries.size() * 2);
    old.swap(entries);
    mask = entries.size() - 1;
    for (Entry& x : old) {
      if (!x.key) continue;
      size_t i = Hash(x.key) & mask;
      while (entries[i].key) i = (i + 1) & mask;
      entries[i] = std::move(x);
    }
  }
  std::vector<Entry> entries;
  size_t mask;
  size_t count = 0;
};

// The memo of one walk over the nodes of a manager, kept in the nodes' walk
// entries: a node met in this walk carries the walk's stamp, and its local
// number is lent to the walk as the place of its value. The local numbers
// are given back when the memo goes, so the walk leaves them as it found
// them. Nothing else may stamp or number the nodes meanwhile.
template <class V>
class bdd_walk_memo {
public:
  // Room is made for `expected` nodes at once.
  explicit bdd_walk_memo(bddpp_manager* m, size_t expected = 64) : stamp(m->New_walk_stamp()) {
    if (expected > kHead) chunks.reserve((expected - kHead) / kChunk + 1);
  }
  // Gives the local numbers back, last lent first (a node lent twice, by a
  // walk within this one, gets its first number back).
  ~bdd_walk_memo() {
    for (size_t k = count; k-- > 0;) {
      const Entry& x = At(k);
      bdd_walk_of(x.node).local_number = x.saved_number;
    }
  }
  bdd_walk_memo(const bdd_walk_memo&) = delete;
  bdd_walk_memo& operator=(const bdd_walk_memo&) = delete;

  // The value of n, or null when this walk has not met n. (The entry is
  // checked too: a node of another manager may carry the same stamp.)
  V* Find(const bdd_node* n) {
    const bdd_node_block::Walk* w = bdd_walk_if_any(n);
    if (!w || w->stamp != stamp) return nullptr;
    size_t i = static_cast<uint32_t>(w->local_number);
    if (i >= count) return nullptr;
    Entry& x = At(i);
    return x.node == n ? &x.value : nullptr;
  }
  // The value of n, entered as V() when this walk has not met n.
  V& Find_or_insert(bdd_node* n) {
    bdd_node_block::Walk& w = bdd_walk_of(n);
    if (w.stamp == stamp) {
      size_t i = static_cast<uint32_t>(w.local_number);
      if (i < count && At(i).node == n) return At(i).value;
    }
    if (count == kHead + chunks.size() * kChunk) chunks.emplace_back(New_chunk());
    Entry& x = At(count);
    x = Entry{n, w.local_number, V()};
    w.local_number = static_cast<int32_t>(count++);
    w.stamp = stamp;
    return x.value;
  }
  void Insert(bdd_node* n, const V& v) { Find_or_insert(n) = v; }

private:
  struct Entry {
    bdd_node* node;
    int32_t saved_number;  // its local number before the walk
    V value;
  };
  // The first entries lie in the memo itself, so that the many short walks
  // (a cofactor of a small function per cube of a cover) ask nothing of the
  // heap; the others lie in chunks that never move: a growing walk copies
  // none. A chunk's pages are mapped in one call before its entries are
  // made (a chunk often lands on fresh pages of the heap).
  static constexpr size_t kHead = 64;
  static constexpr size_t kChunk = 4096;
  struct Chunk_deleter {
    void operator()(Entry* p) const {
      std::destroy_n(p, kChunk);
      ::operator delete(static_cast<void*>(p));
    }
  };
  using Chunk = std::unique_ptr<Entry[], Chunk_deleter>;
  static Chunk New_chunk() {
    void* raw = ::operator new(kChunk * sizeof(Entry));
    bdd_map_now(raw, kChunk * sizeof(Entry));
    return Chunk(std::uninitialized_default_construct_n(static_cast<Entry*>(raw), kChunk) - kChunk);
  }
  Entry& At(size_t i) {
    return i < kHead ? head[i] : chunks[(i - kHead) / kChunk][(i - kHead) % kChunk];
  }
  uint32_t stamp;
  Entry head[kHead];
  std::vector<Chunk> chunks;
  size_t count = 0;
};

// The covers the printers have written, by function and mode, so that a
// cover printed again (each target writes every equation) is read back
// instead of worked out again. A cover is kept as its cube count, then each
// cube as its literal count (-1 for the constant zero, -2 for the constant
// one) followed by its literals, each a variable id times two, plus one when
// negative: variable ids, so that a variable inserted in the order leaves
// the entries right. Working a cover out again would create no node while
// every node it made is still in the unique table, so the manager empties
// the memo whenever nodes may have left the table, except while collections
// run as the work goes: a collection then drops only the covers of the
// nodes it frees (see bddpp_manager::Bdd_gc).
class bdd_cover_memo {
public:
  // The stored cover of (link, n) in that mode, or nullptr. The entry after
  // the last one found is tried first: the writers print the equations in
  // the same order each time, so most lookups read the entries in the order
  // they were stored, without a probe into the table.
  const int32_t* Find(int32_t link, const bdd_node* n, int mode) {
    if (entries.empty()) return nullptr;
    const int32_t tag = Tag(link, mode);
    if (next < entries.size() && entries[next].node == n && entries[next].tag == tag)
      return store.data() + entries[next++].at;
    for (size_t k = Home(n, tag);; k = (k + 1) & mask) {
      const uint32_t e = slots[k];
      if (e == 0) return nullptr;
      const Entry& x = entries[e - 1];
      if (x.node == n && x.tag == tag) {
        next = e;
        return store.data() + x.at;
      }
    }
  }
  // Stores a cover laid out as above; returns the stored copy. A cover is
  // found only once the entry and the whole cover are stored: an insertion
  // that runs out of memory leaves the memo holding the covers it held.
  const int32_t* Insert(int32_t link, const bdd_node* n, int mode,
                        const std::vector<int32_t>& cover) {
    if (store.size() + cover.size() > kLargest) Clear();
    if (2 * (entries.size() + 1) > slots.size()) Grow();
    const int32_t tag = Tag(link, mode);
    size_t k = Home(n, tag);
    while (slots[k] != 0) k = (k + 1) & mask;
    entries.push_back(Entry{n, tag, static_cast<uint32_t>(store.size())});
    try {
      store.insert(store.end(), cover.begin(), cover.end());
    } catch (...) {
      entries.pop_back();
      throw;
    }
    slots[k] = static_cast<uint32_t>(entries.size());
    next = entries.size();
    return store.data() + entries.back().at;
  }
  // Stores one number under (link, n) and a tag of its own (the printers
  // keep there the mode of the cover that stands for a mode given up);
  // never empties the memo, and keeps nothing when it is full.
  void Note(int32_t link, const bdd_node* n, int tag, int32_t value) {
    if (store.size() + 1 > kLargest) return;
    Insert(link, n, tag, std::vector<int32_t>(1, value));
    noted = true;
  }
  // Whether a number may have been noted since the memo was last emptied:
  // when none was, asking for one needs no probe (a search that misses
  // reads entries all over the memo).
  bool May_hold_notes() const { return noted; }
  // Keeps only the covers of the nodes for which keep(node) holds, in the
  // order stored.
  template <class F>
  void Keep_if(F keep) {
    // the covers lie in the store in the order of their entries
    size_t kept = 0, at = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
      const Entry e = entries[k];
      if (!keep(e.node)) continue;
      const size_t end = k + 1 < entries.size() ? entries[k + 1].at : store.size();
      std::copy(store.begin() + e.at, store.begin() + end, store.begin() + at);
      entries[kept++] = Entry{e.node, e.tag, static_cast<uint32_t>(at)};
      at += end - e.at;
    }
    if (kept == entries.size()) return;
    entries.resize(kept);
    store.resize(at);
    std::fill(slots.begin(), slots.end(), 0u);
    for (size_t e = 0; e < entries.size(); ++e) Place(e);
    next = 0;
  }
  void Clear() {
    if (entries.empty()) return;
    std::fill(slots.begin(), slots.end(), 0u);
    entries.clear();
    store.clear();
    next = 0;
    noted = false;
  }

private:
  struct Entry {
    const bdd_node* node;
    int32_t tag;
    uint32_t at;  // where the cover starts in the store
  };
  static int32_t Tag(int32_t link, int mode) { return link * 8 + mode; }
  size_t Home(const bdd_node* n, int32_t tag) const {
    uint64_t h = (reinterpret_cast<uintptr_t>(n) ^ static_cast<uint32_t>(tag)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & mask;
  }
  void Place(size_t e) {
    size_t k = Home(entries[e].node, entries[e].tag);
    while (slots[k] != 0) k = (k + 1) & mask;
    slots[k] = static_cast<uint32_t>(e + 1);
  }
  // A growth that runs out of memory leaves the slots as they were.
  void Grow() {
    slots.assign(std::max<size_t>(1024, 2 * slots.size()), 0u);
    mask = slots.size() - 1;
    for (size_t e = 0; e < entries.size(); ++e) Place(e);
  }
  static constexpr size_t kLargest = size_t(1) << 24;  // entries before starting again
  std::vector<uint32_t> slots;  // entry number + 1, 0 when free
  size_t mask = 0;
  std::vector<Entry> entries;   // in the order stored
  size_t next = 0;              // the entry tried first
  std::vector<int32_t> store;
  bool noted = false;           // a number was noted (see May_hold_notes)
};

// Fills array (nb_vars entries, by order index) with the literals of the
// cube (link, n) as Bdd_node_to_literals does, warnings included. Returns
// true when no warning was written.
bool bdd_cube_literals(bddpp_manager* m, int32_t link, const bdd_node* n, int* array);
// The same literals as (order index, value) pairs in ascending order index,
// the entries of that array that are not 2, with the same warnings.
bool bdd_cube_literal_list(bddpp_manager* m, int32_t link, const bdd_node* n,
                           std::vector<std::pair<int32_t, int>>& literals);

// The span of one operation of a manager. The outermost one, the operation
// its caller called, is a point of the manager's own collections (see
// bddpp_manager::kCollectionFloor): its operands are handles and none of
// its own nodes exists yet. The operations it runs inside itself hold bare
// nodes of their own and are no such point; nor are the node forms, whose
// caller holds bare nodes (`collection_point` false).
class bdd_operation_scope {
public:
  // A collection that fails leaves the count of operations as it was.
  explicit bdd_operation_scope(bddpp_manager* m, bool collection_point = true) : m_(m) {
    if (m->operations_under_way++ != 0) return;
    m->operation_first_id = m->next_global_id;
    if (collection_point && m->own_collections && m->Own_collection_due()) {
      try {
        m->Collect_now();
      } catch (...) {
        --m->operations_under_way;
        throw;
      }
    }
  }
  ~bdd_operation_scope() { --m_->operations_under_way; }
  bdd_operation_scope(const bdd_operation_scope&) = delete;
  bdd_operation_scope& operator=(const bdd_operation_scope&) = delete;

private:
  bddpp_manager* m_;
};

#endif
