// bddpp_tables.cpp: node pool, unique table, shared supports and computed
// table of the BDD manager.
#include "bddpp_tables.h"
#include "bddpp_testing.h"

#include "file_sink.h"
#include "heap_pages.h"
#include "out_of_memory.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include <unordered_map>

static_assert(sizeof(bdd_node) == bdd_node_block::kPlaceBytes, "a node takes 20 bytes");
static_assert(offsetof(bdd_node, ref_count) == 2 * sizeof(bdd_node_ref) + 4,
              "the variable id and the else link share the word after the children");
static_assert(sizeof(bdd_node_block) <= bdd_node_block::kHeaderPlaces * bdd_node_block::kPlaceBytes,
              "a block's header fits its places");

// ---------------------------------------------------------------------------
// Memory from the system

// Blocks of 2 MB or more come straight from the system, zeroed by it,
// aligned on 2 MB so that huge pages can back them, and are given back to
// it when freed; so are blocks of 256 KB or more, in whole pages: a table
// that grows can then give its old pages back while it moves to the new
// ones (see bdd_unique_table::Resize), rather than hold both arrays whole.
// The smaller ones come from malloc, zeroed here (malloc hands out again
// the memory that the tables of a growing manager leave behind, whose pages
// are mapped already). A table (zero asked) is read at random all over at
// once, so its pages are all mapped in one call rather than fault by fault.
static const size_t kMappedBlock = size_t(1) << 21;
static const size_t kLargeBlock = kMappedBlock;
static const size_t kOwnPagesBlock = size_t(1) << 18;
static const size_t kPage = 4096;

// The length of the mapping of a block: whole pages. A block of 2 MB or
// more lies on huge pages up to its last whole huge page, and on small
// pages past it: a huge page is resident whole from its first byte
// written, so a table of 3 MB on huge pages alone would hold 4.
static size_t Mapped_length(size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

#ifdef WITH_TEST_SWITCHES
// The countdown of bdd_refuse_allocation (0: none refused), through the
// hook of the libraries' own requests for memory.
static std::atomic<int64_t> requests_before_refusal{0};

static bool Counted_down() {
  if (requests_before_refusal.load(std::memory_order_relaxed) == 0) return false;
  return requests_before_refusal.fetch_sub(1) == 1;
}

void bdd_refuse_allocation(int64_t count) {
  requests_before_refusal.store(count);
  Set_memory_request_hook(count ? Counted_down : nullptr);
}
#endif

// Whether this request for memory is refused (see Memory_request_refused).
static bool Refused() { return Memory_request_refused(); }

// A mapping of that length (whole pages) aligned on 2 MB. With room_after,
// the rest of its 2 MB is free address space when it is made, so that it
// may grow in place (the system places a mapping at the top of the free
// range it finds, often just below another one).
static char* Map_aligned(size_t length, bool room_after = false) {
  if (Refused()) throw std::bad_alloc();
  const size_t asked = (room_after ? std::max(length, kLargeBlock) : length) + kLargeBlock;
  void* raw = mmap(nullptr, asked, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  char* first = static_cast<char*>(raw);
  char* p = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(first) + kLargeBlock - 1) &
                                    ~(kLargeBlock - 1));
  if (p != first) munmap(first, static_cast<size_t>(p - first));
  const size_t tail = asked - length - static_cast<size_t>(p - first);
  if (tail) munmap(p + length, tail);
  return p;
}

bool bdd_owns_pages(size_t bytes) { return bytes >= kOwnPagesBlock; }

// Tables of 16 KB to 1 MB of the managers destroyed last: kept for the next
// request of the same size (the managers made one after another ask for the same sizes of
// tables), so that they are cleared where they are rather than given back
// and asked for again. Given back, they would cost their pages anew, each
// cleared by the system and mapped by a fault or a call, and a flush of
// the processor's address cache for pages given back (the heap's top given
// back takes some 1 ms on a virtual machine). A few are kept, 2 MB at most
// together. A table asked for with its pages mapped as the caller goes
// (map_now false) is not one of them.
namespace {
struct Spare_table {
  void* p;  // null: none
  size_t bytes;
};
}  // namespace
static constexpr size_t kSpareTables = 8;
static constexpr size_t kSmallestSpareTable = size_t(1) << 14;
static constexpr size_t kLargestSpareTable = size_t(1) << 20;
static constexpr size_t kSpareTableBytes = size_t(2) << 20;
static std::mutex spare_tables_lock;
static Spare_table spare_tables[kSpareTables];
static size_t spare_table_bytes = 0;

static void* Take_spare_table(size_t bytes) {
  if (bytes < kSmallestSpareTable || bytes > kLargestSpareTable) return nullptr;
  std::lock_guard<std::mutex> hold(spare_tables_lock);
  for (Spare_table& spare : spare_tables)
    if (spare.p && spare.bytes == bytes) {
      void* p = spare.p;
      spare.p = nullptr;
      spare_table_bytes -= bytes;
      return p;
    }
  return nullptr;
}

bool bdd_keep_for_reuse(void* p, size_t bytes) {
  if (bytes < kSmallestSpareTable || bytes > kLargestSpareTable) return false;
  std::lock_guard<std::mutex> hold(spare_tables_lock);
  if (spare_table_bytes + bytes > kSpareTableBytes) return false;
  for (Spare_table& spare : spare_tables)
    if (!spare.p) {
      spare = Spare_table{p, bytes};
      spare_table_bytes += bytes;
      return true;
    }
  return false;
}

void* bdd_allocate_zeroed(size_t bytes, bool map_now) {
  if (map_now || !bdd_owns_pages(bytes)) {
    if (void* spare = Take_spare_table(bytes)) {
      if (Refused()) {
        bdd_free_zeroed(spare, bytes);
        throw std::bad_alloc();
      }
      std::memset(spare, 0, bytes);
      return spare;
    }
  }
  if (bdd_owns_pages(bytes)) {
    const size_t length = Mapped_length(bytes);
    char* p;
    if (bytes >= kMappedBlock) {
      p = Map_aligned(length);
      Advise_huge_pages(p, length & ~(kLargeBlock - 1));
    } else {
      void* raw = Refused() ? MAP_FAILED
                            : mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (raw == MAP_FAILED) throw std::bad_alloc();
      p = static_cast<char*>(raw);
    }
    if (map_now) Map_pages_now(p, length);  // every page mapped in one call
    return p;
  }
  void* p = Refused() ? nullptr : std::aligned_alloc(64, (bytes + 63) / 64 * 64 + 64);
  if (!p) throw std::bad_alloc();
  bdd_map_now(p, bytes);
  std::memset(p, 0, bytes);
  return p;
}

void bdd_map_now(void* p, size_t bytes) {
  if (bytes < 4 * 4096) return;
  uintptr_t first = (reinterpret_cast<uintptr_t>(p) + 4095) & ~uintptr_t(4095);
  uintptr_t last = (reinterpret_cast<uintptr_t>(p) + bytes) & ~uintptr_t(4095);
  if (last > first) Map_pages_now(reinterpret_cast<void*>(first), last - first);
}

void bdd_free_zeroed(void* p, size_t bytes) {
  if (!p) return;
  if (bdd_owns_pages(bytes))
    munmap(p, Mapped_length(bytes));
  else
    std::free(p);
}

// ---------------------------------------------------------------------------
// Node blocks and their side tables

// Maps the whole pages within bytes [from, to) of the region at p, in one
// call (contents unchanged).
static void Map_range(void* p, size_t from, size_t to) {
  uintptr_t base = reinterpret_cast<uintptr_t>(p);
  uintptr_t first = (base + from + 4095) & ~uintptr_t(4095);
  uintptr_t last = (base + to + 4095) & ~uintptr_t(4095);
  if (from == 0) first = base;
  if (last > first) Map_pages_now(reinterpret_cast<void*>(first), last - first);
}

// The whole pages a side table of that many places takes.
template <class T>
static size_t Side_bytes(size_t places) {
  return std::max(kPage, (places * sizeof(T) + kPage - 1) & ~(kPage - 1));
}

// A side table of a block: zero pages from the system for the places whose
// pages the pool mapped, mapped at once (one call costs far less than a
// fault per page); it grows as the pool maps the places' own pages, so
// that it reserves no more address space than it uses.
template <class T>
static T* Side_table(const bdd_node_block* b, uint32_t& places) {
  const size_t count = b->pool->Mapped_places(b);
  void* p = Refused() ? MAP_FAILED
                      : mmap(nullptr, Side_bytes<T>(count), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  Map_range(p, 0, count * sizeof(T));
  places = static_cast<uint32_t>(count);
  return static_cast<T*>(p);
}

// ThreadSanitizer does not follow mremap: it keeps the moved pages' old
// history at the new address and reports races between threads that never
// shared them. Under it the side tables grow by a new mapping and a copy.
#if defined(__SANITIZE_THREAD__)
#define BDD_GROW_BY_COPY 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BDD_GROW_BY_COPY 1
#endif
#endif

// Makes the table cover the places below `to` (new entries zero).
template <class T>
static void Grow_side_table(T*& table, uint32_t& places, size_t to) {
  if (!table || to <= places) return;
  const size_t old_bytes = Side_bytes<T>(places), new_bytes = Side_bytes<T>(to);
  if (new_bytes > old_bytes) {
#ifdef BDD_GROW_BY_COPY
    void* p = Refused() ? MAP_FAILED
                        : mmap(nullptr, new_bytes, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    std::memcpy(p, table, old_bytes);
    munmap(table, old_bytes);
#else
    void* p = Refused() ? MAP_FAILED : mremap(table, old_bytes, new_bytes, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
#endif
    table = static_cast<T*>(p);
  }
  places = static_cast<uint32_t>(to);
}

template <class T>
static void Free_side_table(T*& table, uint32_t places) {
  if (table) munmap(table, Side_bytes<T>(places));
  table = nullptr;
}

bdd_node_block::Walk* bdd_node_block::Make_walks() {
  return walks = Side_table<Walk>(this, walk_places);
}
uint32_t* bdd_node_block::Make_marks() { return marks = Side_table<uint32_t>(this, mark_places); }
uint32_t* bdd_node_block::Make_supports() {
  return supports = Side_table<uint32_t>(this, support_places);
}

void bdd_node_block::Map_side_tables(size_t from, size_t to) {
  Grow_side_table(walks, walk_places, to);
  Grow_side_table(marks, mark_places, to);
  Grow_side_table(supports, support_places, to);
  if (walks) Map_range(walks, from * sizeof(Walk), to * sizeof(Walk));
  if (marks) Map_range(marks, from * sizeof(uint32_t), to * sizeof(uint32_t));
  if (supports) Map_range(supports, from * sizeof(uint32_t), to * sizeof(uint32_t));
}

void bdd_node_block::Clear_place(size_t place) {
  if (walks) walks[place] = Walk{0, 0};
  if (marks) marks[place] = 0;
  if (supports) supports[place] = 0;
}

void bdd_node_block::Free_side_tables() {
  Free_side_table(walks, walk_places);
  Free_side_table(marks, mark_places);
  Free_side_table(supports, support_places);
}

// The side fields of default-constructed nodes (test and error paths only).
struct Loose_side {
  bdd_node_block::Walk walk{0, 0};
  uint32_t mark = 0;
};
// Shared by every thread: the map is read and changed under its lock; an
// entry, once made, stays where it is until its node goes (the map keeps
// its entries in place as it grows), and only its node's thread uses it.
static std::mutex loose_sides_lock;
static std::unordered_map<const bdd_node*, Loose_side>& Loose_sides() {
  static auto* sides = new std::unordered_map<const bdd_node*, Loose_side>;
  return *sides;
}
bdd_node_block::Walk& bdd_loose_walk(const bdd_node* n) {
  std::lock_guard<std::mutex> hold(loose_sides_lock);
  return Loose_sides()[n].walk;
}
uint32_t& bdd_loose_mark(const bdd_node* n) {
  std::lock_guard<std::mutex> hold(loose_sides_lock);
  return Loose_sides()[n].mark;
}
void bdd_loose_forget(const bdd_node* n) {
  std::lock_guard<std::mutex> hold(loose_sides_lock);
  Loose_sides().erase(n);
}

// ---------------------------------------------------------------------------
// Node pool

uintptr_t bdd_node_block::bases[bdd_node_block::kMaxBlocks];

// Block numbers are shared by every manager of the process; a freed
// block's number is given again.
static std::mutex block_numbers_lock;
static std::vector<uint32_t>& Free_block_numbers() {
  static auto* numbers = new std::vector<uint32_t>;
  return *numbers;
}
static uint32_t next_block_number = 1;

// A number for a block about to be made. The list of free numbers has its
// room for this one before it is given, so that giving it back, in a
// pool's destruction, asks for no memory.
static uint32_t Take_block_number() {
  std::lock_guard<std::mutex> hold(block_numbers_lock);
  std::vector<uint32_t>& free_numbers = Free_block_numbers();
  if (!free_numbers.empty()) {
    const uint32_t number = free_numbers.back();
    free_numbers.pop_back();
    return number;
  }
  if (next_block_number >= bdd_node_block::kMaxBlocks) {
    std::cerr << "FATAL ERROR: bdd_node_pool: no room left for nodes\n";
    std::exit(1);
  }
  // numbers 1 to next_block_number may then be free at once
  if (free_numbers.capacity() < next_block_number)
    free_numbers.reserve(std::max<size_t>(next_block_number, 2 * free_numbers.capacity()));
  return next_block_number++;
}

static void Number_block(bdd_node_block* b, uint32_t number) {
  std::lock_guard<std::mutex> hold(block_numbers_lock);
  b->number = number;
  bdd_node_block::bases[number] = reinterpret_cast<uintptr_t>(b);
}

// Gives a number back (its room in the free list was made when it was
// taken); a block's number when it is no longer that block's.
static void Give_block_number_back(uint32_t number) {
  std::lock_guard<std::mutex> hold(block_numbers_lock);
  bdd_node_block::bases[number] = 0;
  Free_block_numbers().push_back(number);
}

// The first blocks of the managers destroyed last, kept whole for the
// next managers' first blocks, their pages still mapped: a program that
// makes and destroys managers one after another then asks the system for
// no memory each time (a block given back costs a flush of the
// processor's address cache, some 0.1 ms on a virtual machine, and one
// asked for costs its pages again). A few are kept; the places a block
// had mapped are known mapped.
namespace {
struct Spare_block {
  bdd_node_block* block;  // null: none
  size_t bytes;
  size_t mapped;
};
}  // namespace
static constexpr size_t kSpareBlocks = 2;
static std::mutex spares_lock;
static Spare_block spares[kSpareBlocks];

static bool Keep_spare(bdd_node_block* b, size_t bytes, size_t mapped) {
  std::lock_guard<std::mutex> hold(spares_lock);
  for (Spare_block& spare : spares)
    if (!spare.block) {
      spare = Spare_block{b, bytes, mapped};
      return true;
    }
  return false;
}

// The smallest spare block of at least that many bytes, if any.
static Spare_block Take_spare(size_t bytes) {
  std::lock_guard<std::mutex> hold(spares_lock);
  Spare_block* best = nullptr;
  for (Spare_block& spare : spares)
    if (spare.block && spare.bytes >= bytes && (!best || spare.bytes < best->bytes)) best = &spare;
  if (!best) return Spare_block{nullptr, 0, 0};
  const Spare_block taken = *best;
  best->block = nullptr;
  return taken;
}

bdd_node_pool::~bdd_node_pool() {
  for (size_t c = 0; c < blocks.size(); ++c) {
    blocks[c]->Free_side_tables();
    Give_block_number_back(blocks[c]->number);
    const size_t bytes = c == 0 ? first_bytes : size_t(bdd_node_block::kBytes);
    if (Keep_spare(blocks[c], bytes, Mapped_places(blocks[c]))) continue;
    munmap(blocks[c], bytes);
  }
}

size_t bdd_node_pool::Reserved_bytes() const {
  size_t bytes = 0;
  for (size_t c = 0; c < blocks.size(); ++c)
    bytes += c == 0 ? first_bytes : size_t(bdd_node_block::kBytes);
  return bytes;
}

// The places whose pages are mapped at once at the start of a manager's
// first block (5 KB), doubling with each step up to kLargestStep.
static const size_t kFirstStep = 256;
static const size_t kLargestStep = size_t(1) << 14;  // 320 KB
// The address space a manager's first block reserves at first (3,276
// nodes); it doubles in place as the nodes fill it, up to a whole block.
static const size_t kFirstBlockBytes = size_t(1) << 16;

// Maps `bytes` of zero pages at p, which must be free address space; false
// when anything lies there already.
static bool Map_at(char* p, size_t bytes) {
  if (Refused()) return false;
  void* q = mmap(p, bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (q == p) return true;
  if (q != MAP_FAILED) munmap(q, bytes);  // a kernel that took the address as a hint
  return false;
}

// A block's header sits at its start, aligned on 2 MB, so that a node finds
// it from its own address; a manager's first block reserves only the
// address space its nodes need, and grows in place into the rest of its
// 2 MB while nothing else lies there (see Grow_first_block).
void bdd_node_pool::Start_block() {
  // nothing is asked for once the block is numbered
  if (blocks.size() == blocks.capacity()) blocks.reserve(2 * blocks.size() + 4);
  const size_t bytes = blocks.empty() ? kFirstBlockBytes : size_t(bdd_node_block::kBytes);
  const uint32_t number = Take_block_number();
  const Spare_block spare = Take_spare(bytes);
  char* p;
  try {
    p = spare.block ? reinterpret_cast<char*>(spare.block) : Map_aligned(bytes, true);
  } catch (...) {
    Give_block_number_back(number);
    throw;
  }
  // The blocks after the first are filled whole, and get the policy of the
  // tables (fewer misses of the address cache, one fault per block), but
  // for the one that takes over from a first block that could not grow to
  // a whole block: that one is mapped in steps as the first is.
  if (!blocks.empty() && !spare.block) {
    if (blocks.size() == 1 && first_bytes < bdd_node_block::kBytes)
      madvise(p, bytes, MADV_NOHUGEPAGE);
    else
      Advise_huge_pages(p, bytes);
  }
  bdd_node_block* b = reinterpret_cast<bdd_node_block*>(p);
  std::memset(static_cast<void*>(b), 0, sizeof *b);  // no side table yet
  b->manager = manager;
  b->pool = this;
  Number_block(b, number);
  if (blocks.empty()) first_bytes = spare.block ? spare.bytes : bytes;
  blocks.push_back(b);
  used = bdd_node_block::kHeaderPlaces;
  mapped = spare.mapped;  // a spare block's pages stay mapped
}

// A huge page is resident whole from its first node on: the first block
// lies on small pages, mapped in steps as its nodes come, so that a small
// manager holds their pages and no more. Once it is a whole block (half
// full, some 52,000 nodes), its pages are gathered into a huge page: nodes
// that many are read all over the block, each read a miss of the address
// cache on small pages. The gathering waits for a copy of the block only
// where the kernel's free lists hold huge pages, and once per block: a
// first block kept for the next manager stays whole, on its huge page.
bool bdd_node_pool::Grow_first_block() {
  if (blocks.size() != 1 || first_bytes >= bdd_node_block::kBytes) return false;
  const size_t bytes = std::min(2 * first_bytes, size_t(bdd_node_block::kBytes));
  char* base = reinterpret_cast<char*>(blocks.front());
  if (!Map_at(base + first_bytes, bytes - first_bytes)) return false;
  first_bytes = bytes;
  if (bytes == bdd_node_block::kBytes) Gather_huge_pages(base, bytes);
  return true;
}

void bdd_node_pool::Map_more() {
  if (blocks.empty())
    Start_block();
  else if (used == Places(blocks.size() - 1) && !Grow_first_block())
    Start_block();
  const bool in_steps =
      blocks.size() == 1 || (blocks.size() == 2 && first_bytes < bdd_node_block::kBytes);
  size_t step = in_steps ? std::max(kFirstStep, std::min(mapped, kLargestStep)) : kLargestStep;
  size_t end = std::min(mapped + step, Places(blocks.size() - 1));
  // Pages mapped in one call rather than fault by fault (contents unchanged).
  Map_range(blocks.back(), mapped * sizeof(Slot), end * sizeof(Slot));
  const size_t half = bdd_node_block::kPlaces / 2;
  if (in_steps && blocks.size() == 2 && mapped < half && end >= half)
    Gather_huge_pages(blocks.back(), bdd_node_block::kBytes);
  blocks.back()->Map_side_tables(mapped, end);
  mapped = end;
}

void bdd_node_pool::Clear_walk_stamps() {
  for (bdd_node_block* b : blocks)
    if (b->walks)
      for (size_t place = 0, end = Mapped_places(b); place < end; ++place)
        b->walks[place].stamp = 0;
}

// ---------------------------------------------------------------------------
// Unique table

bdd_unique_table::bdd_unique_table() : buckets(kFirstSize), size_(kFirstSize) {}

bdd_unique_table::~bdd_unique_table() { buckets.release_for_reuse(); }

bool bdd_unique_table::Entry_of(const bdd_node* n, uint64_t h, size_t& bucket,
                                unsigned& place) const {
  const uint32_t tag = Tag(h);
  const size_t home = Home(h);
  for (size_t b = home;; b = Next(b)) {
    const Bucket& k = buckets[b];
    for (unsigned match = k.Matching(tag); match; match &= match - 1) {
      const unsigned i = static_cast<unsigned>(__builtin_ctz(match));
      if (Same_key(bdd_node_block::Node(k.links[i]), n->var_id, n->else_link, n->then_node,
                   n->else_node)) {
        bucket = b;
        place = i;
        return true;
      }
    }
    if (k.passing == 0 || Next(b) == home) return false;
  }
}

void bdd_unique_table::Insert(bdd_node* n) {
  Make_room();
  const uint64_t h = Hash_of(n);
  size_t b;
  unsigned i;
  if (Entry_of(n, h, b, i)) {
    buckets[b].Put(i, Tag(h), n);  // replaces the entry's node
  } else {
    Place(h, n);
    ++count;
  }
  ++generation;
}

// The entry leaves its bucket, and the buckets from its home up to that one
// count one entry fewer going past them.
void bdd_unique_table::Remove(const bdd_node* n) {
  const uint64_t h = Hash_of(n);
  size_t b;
  unsigned i;
  if (!Entry_of(n, h, b, i)) return;
  buckets[b].Clear(i);
  for (size_t p = Home(h); p != b; p = Next(p)) buckets[p].Unpass();
  ++generation;
  --count;
}

// The size a bucket array grows to: fourfold while small (fewer rounds of
// placing every node again), then twofold, and from kHugeTable buckets on
// by steps of 3/2 then 4/3 (sizes 2^k and 3 * 2^(k-1)). The bucket array of
// a huge table is a large part of its manager's memory, and a growth comes
// when the live nodes peak: doubling it then adds to the manager's peak
// twice what a step of a half or a third does. A home bucket is the hash
// scaled to the size, so any size serves.
static constexpr size_t kHugeTable = 4096;  // buckets (256 KB)

#ifdef WITH_TEST_SWITCHES
// What bdd_set_huge_table sets: atomic, so that a table that grows on
// another thread meanwhile reads the old bound or the new one.
static std::atomic<size_t> huge_table{kHugeTable};

void bdd_set_huge_table(size_t buckets) {
  huge_table.store(buckets ? buckets : kHugeTable, std::memory_order_relaxed);
}

static size_t Huge_table() { return huge_table.load(std::memory_order_relaxed); }
#else
static size_t Huge_table() { return kHugeTable; }
#endif

size_t bdd_unique_table::Larger(size_t size) {
  if (size >= Huge_table()) return (size & (size - 1)) == 0 ? size / 2 * 3 : size / 3 * 4;
  return size < kSmallTable ? 4 * size : 2 * size;
}

void bdd_unique_table::Grow_for(size_t nodes) { Resize(Grown_size(nodes)); }

// Places every node again in a bucket array of that size, its hash worked
// out from the node (a tag does not give the home), the nodes of the next
// bucket fetched meanwhile. A home bucket is the top bits of the hash: the
// old array, read in order, fills the new one nearly in order too. When the
// arrays have pages of their own, the new array's pages are mapped as the
// move reaches them and the old array's go back to the system as soon as
// they are read, so that the two arrays are never both held whole. The old
// array goes back in four stretches or fewer, each a whole number of huge
// pages when it lies on them: every call that gives pages back flushes the
// processor's address cache, which costs a virtual machine tens of
// microseconds, and a piece of a huge page would split it.
void bdd_unique_table::Resize(size_t size) {
  const size_t old_size = size_;
  const bool own_pages =
      bdd_owns_pages(old_size * sizeof(Bucket)) && bdd_owns_pages(size * sizeof(Bucket));
  bdd_big_array<Bucket> old(size, !own_pages);
  old.swap(buckets);
  size_ = size;
  const size_t old_bytes = old_size * sizeof(Bucket);
  size_t stretch_bytes = std::max(old_bytes / 4, size_t(1) << 16);
  if (old_bytes >= kMappedBlock)
    stretch_bytes = (stretch_bytes + kLargeBlock - 1) & ~(kLargeBlock - 1);
  const size_t stretch = stretch_bytes / sizeof(Bucket);
  for (size_t first = 0; first < old_size; first += stretch) {
    const size_t last = std::min(old_size, first + stretch);
    if (own_pages)
      bdd_map_now(&buckets[first * size / old_size],
                  (last - first) * size / old_size * sizeof(Bucket));
    for (size_t b = first; b < last; ++b) {
      if (b + 1 < old_size) old[b + 1].Prefetch_nodes();
      const Bucket& k = old[b];
      for (unsigned i = 0; i < kEntries; ++i) {
        if (!k.links[i]) continue;
        const bdd_node* n = bdd_node_block::Node(k.links[i]);
        Place(Hash_of(n), n);
      }
    }
    // (the last stretch goes with the array)
    if (own_pages && last < old_size)
      madvise(&old[first], (last - first) * sizeof(Bucket), MADV_DONTNEED);
  }
  ++generation;
}

bool bdd_unique_table::Try_resize(size_t size) {
  try {
    Resize(size);  // asks for its array before it changes anything
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The old array's pages go back before the new array comes, so that the
// two are never both held whole; the old array, still mapped, then reads
// as empty, and serves on when the new one cannot be had.
void bdd_unique_table::Restart(size_t expected) {
  size_t size = size_;
  while (Too_large(size, expected)) size /= 2;
  while (4 * expected > 3 * kEntries * size) size = Larger(size);
  bool empty = false;
  if (size != size_) {
    const size_t old_bytes = size_ * sizeof(Bucket);
    if (bdd_owns_pages(old_bytes)) {
      madvise(buckets.begin(), Mapped_length(old_bytes), MADV_DONTNEED);
      empty = true;
    }
    try {
      bdd_big_array<Bucket> fresh(size);
      fresh.swap(buckets);
      size_ = size;
      empty = true;
    } catch (const std::bad_alloc&) {
      // the old array serves on, at its size
    }
  }
  if (!empty) buckets.clear_all();
  count = 0;
  ++generation;
}

// Once entries were taken out without the counts of the buckets they went
// past, moves every entry that lies past its home back to the first free
// entry from its home on, and counts again the entries that go past each
// bucket. Only the buckets after one that an entry went past can hold
// entries away from their homes: the others' nodes are not read. An entry
// whose way wraps around the end of the array stays where it is.
void bdd_unique_table::Close_gaps() {
  for (Bucket& k : buckets) {
    k.unused = k.passing != 0;  // marks the buckets that entries went past
    k.passing = 0;
  }
  for (size_t b = 0; b < size_; ++b) {
    Bucket& before = buckets[b == 0 ? size_ - 1 : b - 1];
    const bool passed = before.unused != 0;
    if (b > 0) before.unused = 0;
    if (!passed) continue;
    Bucket& k = buckets[b];
    for (unsigned i = 0; i < kEntries; ++i) {
      if (!k.links[i]) continue;
      const bdd_node* n = bdd_node_block::Node(k.links[i]);
      const size_t home = Home(Hash_of(n));
      if (home == b) continue;
      size_t to = b;
      if (home < b) {
        for (size_t p = home; p != b; ++p) {
          if (const unsigned empty = buckets[p].Matching(0)) {
            buckets[p].Put(static_cast<unsigned>(__builtin_ctz(empty)), k.tags[i], n);
            k.Clear(i);
            to = p;
            break;
          }
        }
      }
      for (size_t p = home; p != to; p = Next(p)) buckets[p].Pass();
    }
  }
  buckets[size_ - 1].unused = 0;
  ++generation;
}

// ---------------------------------------------------------------------------
// Shared supports

bdd_support_table& bdd_support_table::Shared() {
  static bdd_support_table* table = new bdd_support_table;
  return *table;
}

bdd_support_table::bdd_support_table()
    : items(1, nullptr), buckets(256, nullptr), unions(1u << 12, Union_entry{0, 0, -1, 0}) {}

bdd_support* bdd_support::Make(const int32_t* ids, size_t n) {
  void* block = ::operator new(sizeof(bdd_support) + n * sizeof(int32_t));
  bdd_support* s = new (block) bdd_support;
  s->count_ = static_cast<uint32_t>(n);
  if (n) std::memcpy(reinterpret_cast<int32_t*>(s + 1), ids, n * sizeof(int32_t));
  return s;
}

void bdd_support::Destroy(bdd_support* s) {
  s->~bdd_support();
  ::operator delete(s);
}

namespace {
// The ids of a support as a range (none for the empty support).
struct id_range {
  const int32_t* ids = nullptr;
  size_t n = 0;
  size_t size() const { return n; }
  int32_t operator[](size_t i) const { return ids[i]; }
};
}  // namespace

// Writes into out the ascending union of the supports t and e and var_id.
void bdd_support_table::Merge(int32_t var_id, uint32_t t, uint32_t e,
                              std::vector<int32_t>& out) const {
  const id_range a = t ? id_range{items[t]->begin(), items[t]->size()} : id_range{};
  const id_range b = e ? id_range{items[e]->begin(), items[e]->size()} : id_range{};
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

uint32_t bdd_support_table::Intern(const std::vector<int32_t>& ids) {
  uint64_t h = Hash(ids);
  size_t slot = static_cast<size_t>(h) & (buckets.size() - 1);
  for (bdd_support* s = buckets[slot]; s; s = s->next)
    if (s->hash == h && s->size() == ids.size() && std::equal(ids.begin(), ids.end(), s->begin()))
      return s->number;
  // Everything is asked for before the support exists: a request that
  // fails leaves the table as it was. A new number has its room in the
  // list of free numbers first, so that Release, which runs in the
  // destruction of a node, asks for no memory.
  if (free_numbers.empty()) {
    if (items.capacity() == items.size()) items.reserve(2 * items.size());
    if (free_numbers.capacity() < items.size())
      free_numbers.reserve(std::max(items.size(), 2 * free_numbers.capacity()));
  }
  if (count + 1 > buckets.size()) {
    Grow();
    slot = static_cast<size_t>(h) & (buckets.size() - 1);
  }
  bdd_support* s = bdd_support::Make(ids.data(), ids.size());
  s->hash = h;
  if (free_numbers.empty()) {
    s->number = static_cast<uint32_t>(items.size());
    items.push_back(s);
  } else {
    s->number = free_numbers.back();
    free_numbers.pop_back();
    items[s->number] = s;
  }
  s->next = buckets[slot];
  buckets[slot] = s;
  ids_held += ids.size();
  ++count;
  return s->number;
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

const bdd_support* bdd_support_table::Of_node(const bdd_node* n) {
  std::lock_guard<std::mutex> hold(lock);
  return items[Number_of_node(n)];
}

uint32_t bdd_support_table::Number_of_node(const bdd_node* n) {
  uint32_t number = bdd_support_number(n);
  if (number != bdd_support_ref::unknown) return number;
  if (Stack_short()) return Continue_deeper([&] { return Number_of_node(n); });
  uint32_t t = n->then_node ? Number_of_node(n->then_node) : 0;
  uint32_t e = n->else_node ? Number_of_node(n->else_node) : 0;
  bdd_node_block::Of(n)->Supports();  // its side table first: then nothing fails after the count
  number = Node_support(n->var_id, t, e);
  bdd_set_support_number(n, number);
  if (bddpp_manager* m = n->manager()) ++m->known_supports;
  return number;
}

void bdd_support_table::Set_node_support(const bdd_node* n, const std::vector<int32_t>& ids) {
  if (bdd_support_number(n) != bdd_support_ref::unknown) return;
  bdd_node_block::Of(n)->Supports();  // its side table first: then nothing fails after the count
  std::lock_guard<std::mutex> hold(lock);
  const uint32_t number = Intern(ids);
  ++items[number]->users;
  bdd_set_support_number(n, number);
  if (bddpp_manager* m = n->manager()) ++m->known_supports;
}

uint32_t bdd_support_table::Node_support(int32_t var_id, uint32_t t, uint32_t e) {
  if (unions_stale) {
    std::fill(unions.begin(), unions.end(), Union_entry{0, 0, -1, 0});
    unions_stale = false;
  }
  uint64_t h = (uint64_t(t) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(e) * 0xC2B2AE3D27D4EB4Full) ^
               (static_cast<uint64_t>(static_cast<uint32_t>(var_id)) * 0x165667B19E3779F9ull);
  Union_entry& u = unions[static_cast<size_t>(h ^ (h >> 32)) & (unions.size() - 1)];
  uint32_t number;
  if (u.result && u.t == t && u.e == e && u.var_id == var_id) {
    number = u.result;
  } else {
    Merge(var_id, t, e, scratch);
    number = Intern(scratch);
    u = Union_entry{t, e, var_id, number};
  }
  ++items[number]->users;
  return number;
}

void bdd_support_table::Release(uint32_t number) {
  std::lock_guard<std::mutex> hold(lock);
  bdd_support* m = items[number];
  if (!m || --m->users > 0) return;
  size_t slot = static_cast<size_t>(m->hash) & (buckets.size() - 1);
  for (bdd_support** link = &buckets[slot]; *link; link = &(*link)->next)
    if (*link == m) {
      *link = m->next;
      --count;
      break;
    }
  items[number] = nullptr;
  free_numbers.push_back(number);  // within the room made with the number
  ids_held -= m->size();
  bdd_support::Destroy(m);
  unions_stale = true;  // the union cache may name the freed number
}

// ---------------------------------------------------------------------------
// Computed table

// The largest size an operation that thrashes the table widens it to.
static const size_t kLargestWidened = size_t(1) << 20;

bdd_computed_table::bdd_computed_table() : entries(kSmallestFitted), mask(kSmallestFitted - 1) {}

bdd_computed_table::~bdd_computed_table() { entries.release_for_reuse(); }

void bdd_computed_table::Clear() {
  if (++generation < (1u << 28)) return;
  entries.clear_all();  // the generations wrapped around
  generation = 1;
}

// Doubles the table (emptying it) for the operation under way, whose
// sub-problems no longer fit.
void bdd_computed_table::Widen() {
  inserts = 0;
  if (mask + 1 >= kLargestWidened) return;
  Use(2 * (mask + 1));
}

void bdd_computed_table::Reset(size_t nodes) {
  Use(Fitted(nodes));
  inserts = 0;
}

void bdd_computed_table::Make_room(size_t nodes) {
  const size_t n = Fitted(nodes);
  if (n <= entries.size()) return;
  bdd_big_array<Entry> fresh(n);
  fresh.swap(entries);
  generation = 1;  // every entry of the new array is empty
}

// Empties the table and uses its first n entries, in a larger array when
// its own is too small.
void bdd_computed_table::Use(size_t n) {
  if (n > entries.size()) {
    Clear();  // emptied even when the larger array cannot be had
    bdd_big_array<Entry> fresh(n);
    fresh.swap(entries);
    generation = 1;
  } else {
    Clear();
  }
  mask = n - 1;
}
