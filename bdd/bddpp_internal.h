// bddpp_internal.h: the inside of the BDD package, included by its own
// files and tests alone: the node blocks of the managers' pools and the
// encoding of child links, the side tables of marks, walks and supports,
// the node signature, deep walks and the expansion tree of the covers
// (with bddpp_tables.h and bddpp_memo.h, the manager's own tables). The
// callers of the package include bddpp.h and read nodes and the manager
// through their accessors, so that a change of the node's layout or of
// these tables stays inside bdd/.
#ifndef BDDPP_INTERNAL_H
#define BDDPP_INTERNAL_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bddpp.h"
#include "deep_stack.h"

// The variable ids a node depends on: an ascending, immutable array shared
// by every node with the same support, in one table common to all managers.
// The ids follow the record in the same block (one allocation, and the
// record and its first ids read in one cache line).
class bdd_support {
public:
  uint64_t hash = 0;            // hash of the ids
  int32_t users = 0;            // nodes that refer to this support
  uint32_t number = 0;          // its number in the table of supports
  bdd_support* next = nullptr;  // chain of the table's hash buckets

  // The ascending variable ids.
  const int32_t* begin() const { return reinterpret_cast<const int32_t*>(this + 1); }
  const int32_t* end() const { return begin() + count_; }
  size_t size() const { return count_; }

  // A record of the n ids at ids, in a block of its own; Destroy frees it.
  static bdd_support* Make(const int32_t* ids, size_t n);
  static void Destroy(bdd_support* s);

private:
  bdd_support() = default;
  uint32_t count_ = 0;
};

// A node's support, read like an ordered set of variable ids: a view on
// the node, whose shared support is worked out from the children the first
// time it is read (empty for the constant node).
class bdd_support_ref {
public:
  static const uint32_t unknown = 0xFFFFFFFFu;
  explicit bdd_support_ref(const bdd_node* n) : node_(n) {}
  const int32_t* begin() const;
  const int32_t* end() const;
  size_t size() const;
  bool empty() const { return size() == 0; }
  bool contains(int32_t id) const;  // binary search
  // The shared support (null when empty), worked out if need be.
  const bdd_support* get() const;

private:
  const bdd_node* node_;
};

// The pool of a manager keeps its nodes in blocks of 2 MB aligned on 2 MB,
// numbered across the process; the first places of a block tell whose
// nodes it holds, its number and where the side tables of its nodes are,
// each made the first time a node of the block needs it, with one entry by
// place of node in the block (zero: the value of a new node). A
// default-constructed node is in no block: its fields of side tables are
// kept apart (see bdd_loose_walk).
struct bdd_node_block {
  static constexpr uintptr_t kBytes = uintptr_t(1) << 21;
  static constexpr size_t kPlaceBytes = 20;  // a node
  static constexpr size_t kPlaces = kBytes / kPlaceBytes;
  static constexpr size_t kHeaderPlaces = 3;  // the first places hold the header
  // A child link keeps the place in its low bits, the block number above.
  static constexpr int kPlaceBits = 17;
  static_assert(kPlaces <= (size_t(1) << kPlaceBits), "a place fits its bits");
  static constexpr size_t kMaxBlocks = size_t(1) << (32 - kPlaceBits);
  // The address of each numbered block; number 0 stands for no block, so
  // that link 0 reads as no node.
  static uintptr_t bases[kMaxBlocks];
  struct Walk {
    int32_t local_number;
    uint32_t stamp;  // see bdd_node::visit_stamp
  };
  bddpp_manager* manager;
  bdd_node_pool* pool;
  Walk* walks;
  uint32_t* marks;
  uint32_t* supports;  // number of the shared support plus one; 0 not known yet
  uint32_t number;     // in bases
  // The places each side table covers (it reserves no more than those):
  // at least those whose pages the pool mapped. A table that grows may
  // move.
  uint32_t walk_places, mark_places, support_places;

  static bdd_node_block* Of(const bdd_node* n) {
    return reinterpret_cast<bdd_node_block*>(reinterpret_cast<uintptr_t>(n) & ~(kBytes - 1));
  }
  static size_t Place(const bdd_node* n) {
    return (reinterpret_cast<uintptr_t>(n) & (kBytes - 1)) / kPlaceBytes;
  }
  // The link of a node of a pool, and the node of a link.
  static uint32_t Link(const bdd_node* n) {
    return Of(n)->number << kPlaceBits | static_cast<uint32_t>(Place(n));
  }
  static bdd_node* Node(uint32_t link) {
    return reinterpret_cast<bdd_node*>(bases[link >> kPlaceBits] +
                                       (link & ((uint32_t(1) << kPlaceBits) - 1)) * kPlaceBytes);
  }
  static bool Loose(const bdd_node* n) { return n->var_id == -3; }
  // The side tables, made if need be.
  Walk* Walks() { return walks ? walks : Make_walks(); }
  uint32_t* Marks() { return marks ? marks : Make_marks(); }
  uint32_t* Supports() { return supports ? supports : Make_supports(); }
  // Sets the side entries of a place to those of a new node.
  void Clear_place(size_t place);
  // Maps the pages of the side tables' entries of the places from `from`
  // to `to` (the pool maps the nodes' own pages in the same steps).
  void Map_side_tables(size_t from, size_t to);
  void Free_side_tables();

private:
  Walk* Make_walks();
  uint32_t* Make_marks();
  uint32_t* Make_supports();
};

// The side fields of the default-constructed nodes, by address.
bdd_node_block::Walk& bdd_loose_walk(const bdd_node* n);
uint32_t& bdd_loose_mark(const bdd_node* n);
void bdd_loose_forget(const bdd_node* n);

// The walk entry of a node (its block's table made if need be), and the
// same without making it: null while its block has none.
inline bdd_node_block::Walk& bdd_walk_of(const bdd_node* n) {
  if (bdd_node_block::Loose(n)) return bdd_loose_walk(n);
  return bdd_node_block::Of(n)->Walks()[bdd_node_block::Place(n)];
}
inline const bdd_node_block::Walk* bdd_walk_if_any(const bdd_node* n) {
  if (bdd_node_block::Loose(n)) return &bdd_loose_walk(n);
  const bdd_node_block::Walk* walks = bdd_node_block::Of(n)->walks;
  return walks ? walks + bdd_node_block::Place(n) : nullptr;
}

inline bdd_node_ref::bdd_node_ref(const bdd_node* n) : bits(n ? bdd_node_block::Link(n) : 0) {}
inline bdd_node_ref::operator bdd_node*() const { return bdd_node_block::Node(bits); }
inline bdd_node_ref& bdd_node_ref::operator=(const bdd_node* n) { return *this = bdd_node_ref(n); }
inline bdd_node* bdd_node_ref::operator->() const { return *this; }

inline bdd_node::bdd_node(Unentered, int32_t gid, int32_t vid, int32_t elink, bdd_node* t,
                          bdd_node* e)
    : then_node(t), else_node(e), ref_count(0), global_id(gid) {
  Set_variable_word(vid, elink);
}

inline int64_t bdd_node::signature() const {
  if (var_id < 0 || !then_node || !else_node) return var_id;
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(var_id)) << 41) |
                              (static_cast<uint64_t>(then_node->global_id) << 21) |
                              (static_cast<uint64_t>(else_node->global_id) << 1) |
                              (else_link == 1 ? 1u : 0u));
}

inline bdd_support_ref bdd_node::support() const { return bdd_support_ref(this); }

inline bddpp_manager* bdd_node::manager() const {
  return bdd_node_block::Loose(this) ? nullptr : bdd_node_block::Of(this)->manager;
}
inline uint32_t bdd_node::mark() const {
  if (bdd_node_block::Loose(this)) return bdd_loose_mark(this);
  const uint32_t* marks = bdd_node_block::Of(this)->marks;
  return marks ? marks[bdd_node_block::Place(this)] : 0;
}
inline void bdd_node::set_mark(uint32_t value) {
  if (bdd_node_block::Loose(this)) {
    bdd_loose_mark(this) = value;
    return;
  }
  bdd_node_block* b = bdd_node_block::Of(this);
  if (!b->marks && value == 0) return;  // no mark set in the block yet
  b->Marks()[bdd_node_block::Place(this)] = value;
}
inline int32_t bdd_node::local_number() const {
  const bdd_node_block::Walk* w = bdd_walk_if_any(this);
  return w ? w->local_number : 0;
}
inline void bdd_node::set_local_number(int32_t value) {
  if (bdd_node_block::Loose(this)) {
    bdd_loose_walk(this).local_number = value;
    return;
  }
  bdd_node_block* b = bdd_node_block::Of(this);
  if (!b->walks && value == 0) return;
  b->Walks()[bdd_node_block::Place(this)].local_number = value;
}

inline uint32_t bdd_node::visit_stamp() const {
  const bdd_node_block::Walk* w = bdd_walk_if_any(this);
  return w ? w->stamp : 0;
}
inline void bdd_node::set_visit_stamp(uint32_t stamp) { bdd_walk_of(this).stamp = stamp; }

// The 64-bit signature of a node: variable id in bits 41.., then child's
// global id in bits 21.., else child's in bits 1.., bit 0 set for else link +1.
int64_t bdd_node_signature(int32_t var_id, int32_t else_link, const bdd_node* t,
                           const bdd_node* e);

// The size of f's disjoint cover (mode 0): its cubes, their literals and
// the sum of the squares of their widths, each capped at 2^60. Worked out
// from f's nodes, without making any, in some `work` steps at most (each a
// node or a pair of nodes met): false, the size left at zero, when that is
// not enough or f is not m's.
// `chain_nodes` foretells the nodes that taking the cubes makes: a cube of
// k literals is conjoined literal by literal, each conjunction a new chain,
// k(k-1)/2 nodes, of which those over the first m literals, m(m-1)/2, are
// already there when the cube before began with the same m literals. The
// chains of older cubes that are still in the table (those of the same
// row of a cover below the first literals in which the cubes differ) and
// the remainders' nodes are left out: the covers taken make 0.44 to 0.75
// times that over random covers of 20 to 120 inputs at a bound's scale
// (millions of nodes, the collections freeing the older chains), down to
// 0.3 over small covers of long cubes and parities that keep every chain.
// `new_literals` is the sum of those k - m, which the count of a cover one
// variable up needs.
struct Disjoint_cover_size {
  uint64_t cubes = 0;
  uint64_t literals = 0;
  uint64_t squares = 0;
  uint64_t chain_nodes = 0;
  uint64_t new_literals = 0;
};
// `limit` (0: none) stops the walk once a part of f passes it in cubes plus
// chain work, the sum over the cubes of k(k+1)/2 for k literals (the nodes
// that taking the cubes walks through: each cube is conjoined literal by
// literal and then removed from the remainder), `nodes_limit` (0: none)
// once it passes that in cubes plus chain nodes, and `printed_limit` (0:
// none) once it passes that both in cubes plus literals and in cubes plus
// chain nodes: size then holds that part's counts, which f's pass too.
bool Measure_disjoint_cover(bddpp_manager& m, const bdd& f, int64_t work,
                            Disjoint_cover_size& size, uint64_t limit = 0,
                            uint64_t nodes_limit = 0, uint64_t printed_limit = 0);
uint64_t Chain_work(uint64_t cubes, uint64_t literals, uint64_t squares);
// Whether f's disjoint cover is sure to pass a bound on the work of the
// cover (see bddpp_manager::Set_cover_bound) before it is taken: its cubes
// alone pass it (each is a step), its chain work passes it
// kDisjointCoverMargin times (the covers taken make some 1/6 to 1/2 of
// their chain work in nodes, the chains sharing most of theirs), or its
// cubes plus chain nodes pass it kChainNodesMargin times (the covers taken
// spend some 0.3 to 0.75 of that, see Disjoint_cover_size). False when the
// measure would take more than kDisjointCoverMeasureWork steps.
constexpr uint64_t kDisjointCoverMargin = 8;
constexpr uint64_t kChainNodesMargin = 4;
constexpr int64_t kDisjointCoverMeasureWork = int64_t(1) << 22;
bool Disjoint_cover_past(bddpp_manager& m, const bdd& f, int64_t bound);
// The same from the size of the whole cover, measured already.
bool Disjoint_cover_past(const Disjoint_cover_size& size, int64_t bound);

// The cubes of f's disjoint cover (mode 0), in the order Bdd_sop_0 takes
// them, read from f's diagram without making a node: each as its literals
// (order index, value 1 or 0) in ascending order index. f must stay alive
// while the walk goes; nodes made meanwhile do not disturb it.
class Disjoint_cube_walk {
public:
  Disjoint_cube_walk(bddpp_manager& m, const bdd& f);
  ~Disjoint_cube_walk();
  Disjoint_cube_walk(const Disjoint_cube_walk&) = delete;
  Disjoint_cube_walk& operator=(const Disjoint_cube_walk&) = delete;
  // Measures the cover first, in `work` steps at most (see
  // Measure_disjoint_cover): false when that is not enough, or the cover
  // has 2^60 cubes or more (no cube is then given).
  bool Start(int64_t work);
  // The number of cubes and of their literals, once started.
  uint64_t Cubes() const { return cubes; }
  uint64_t Literals() const { return literals; }
  // The next cube's literals: false after the last one.
  bool Next(std::vector<std::pair<int32_t, int>>& literals);

private:
  struct state;
  bddpp_manager& m;
  bdd f;
  uint64_t cubes = 0;
  uint64_t literals = 0;
  std::unique_ptr<state> s;
};

// The count of one cover: its bound in steps plus nodes made (0: none),
// the steps left, where the table stood when it began, whether it has been
// given up, and the work of its expansion trees.
struct tdd_repeats;
struct bdd_cover_state {
  int64_t bound = 0;
  int64_t steps_left = 0;
  int64_t nodes_at_start = 0;  // in the table
  int32_t ids_at_start = 0;    // next global id
  int32_t collections_at_start = 0;  // the manager's count of collections
  bool given_up = false;
  // The work counted so far (see bddpp_manager::Cover_work_done): the
  // steps from `counted_steps` down to steps_left and the nodes from global
  // id `counted_ids` on are not in it yet.
  int64_t work_done = 0;
  int64_t counted_steps = 0;
  int32_t counted_ids = 0;
  // Adds the steps and nodes since the last count to work_done; the count
  // goes on from `steps` steps left, which steps_left becomes.
  void Count_work(int32_t next_global_id, int64_t steps);
  int64_t tdd_nodes_built = 0;            // the expansion trees' nodes
  std::unique_ptr<tdd_repeats> repeats;   // the subtrees built, while one is under way
  bdd_cover_state();
  ~bdd_cover_state();
};

// The account of the last printed cover (Cover_given_up, Cover_mode_written,
// Cover_stepped_down) as a call found it, to be put back when the call fails.
class bdd_cover_account {
public:
  explicit bdd_cover_account(const bddpp_manager& m)
      : given_up(m.cover_given_up), mode_written(m.cover_mode_written),
        stepped_down(m.cover_stepped_down) {}
  void Put_back(bddpp_manager& m) const noexcept {
    m.cover_given_up = given_up;
    m.cover_mode_written = mode_written;
    m.cover_stepped_down = stepped_down;
  }

private:
  bool given_up;
  int mode_written;
  bool stepped_down;
};

// A cover from its first step to its end: begins the count of a cover's
// work under `bound` unless one is under way (it then joins that one), and
// when it ends, leaves in the manager whether the cover was given up (see
// bddpp_manager::Cover_given_up). A cover left by an exception leaves the
// manager as it was before the cover began: the next cover starts afresh,
// with its whole bound.
class bdd_cover_scope {
public:
  bdd_cover_scope(bddpp_manager& m, int64_t bound);
  ~bdd_cover_scope();
  bdd_cover_scope(const bdd_cover_scope&) = delete;
  bdd_cover_scope& operator=(const bdd_cover_scope&) = delete;
  bool Began() const { return began; }

private:
  bddpp_manager& m;
  bdd_cover_state state;
  bool began;
  int exceptions_at_start;
  // the manager's account of the last cover, before this one
  const bdd_cover_account account_before;
};

// Runs the body of a printer call and returns what it returns; when the
// body is left by an exception, the account of the last printed cover is
// put back as the call found it before the exception goes on: a failed
// call leaves the account as before it. A call that returns pays only for
// the copy of the account, since the handler is reached by unwinding alone
// (no count of the exceptions under way is asked for on the way in or
// out). A printer that calls another puts the account back at each level,
// its own entry's last.
template <class Body>
decltype(auto) bdd_keeping_cover_account(bddpp_manager& m, Body&& body) {
  const bdd_cover_account found(m);
  try {
    return body();
  } catch (...) {
    found.Put_back(m);
    throw;
  }
}

// One node of the ternary expansion tree of a function (then, else and
// consensus subtrees), built whole from the function.
class Tdd {
public:
  bddpp_manager* manager;
  bdd node_function;
  Tdd* then_tree;
  Tdd* else_tree;
  Tdd* consensus_tree;

  Tdd(bddpp_manager* m, bdd f);
  ~Tdd();
  Tdd(const Tdd&) = delete;
  Tdd& operator=(const Tdd&) = delete;
  // A tree may hold a million nodes, made and freed one by one: they are
  // taken from blocks kept from one tree to the next.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size) noexcept;
  void Bdd_implicants_loc(const bdd& c, std::list<bdd>& implicants);
  void Bdd_prime_implicants(std::list<bdd>& primes);
  void Print_bdd_structure(std::ostream& out);
  void Print_bdd_structure_loc(std::ostream& out, int indent);
};

#endif
