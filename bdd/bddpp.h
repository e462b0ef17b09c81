// bddpp.h: reduced ordered binary decision diagrams over named variables.
//
// A `bddpp_manager` owns a set of named Boolean variables and every decision
// node built over them; a `bdd` is a value handle on one Boolean function
// (a node and a link: +1 for the node's function, -1 for its complement);
// a `bdd_node` is one decision node whose then edge is never complemented.
// Each function has exactly one (link, node) form in its manager, so equal
// functions give equal handles.
//
// Nodes are numbered by their global id in creation order (temporaries
// included); the number appears in generated code, so every operation
// creates its nodes in a fixed order. Handles keep reference counts on their
// nodes; the nodes that no handle holds are freed by collections: those the
// manager runs on its own as the nodes made pile up (see
// Set_collection_threshold), those a caller asks for (`Bdd_gc`), and with
// the manager.
//
// Failed operations. An operation may end by an exception instead of its
// result:
// - bdd_node_limit_reached, when a node it makes passes the manager's node
//   limit (see Set_node_limit);
// - std::bad_alloc, when memory runs out: for the manager's tables and
//   nodes, for the stack of a deep walk (see deep_stack.h), or for the
//   scratch of the operation. A collection never fails half way: what it
//   needs is asked for before it frees a node, so that it either throws
//   std::bad_alloc with nothing changed or completes (see Bdd_gc), and a
//   manager's destruction asks for no memory;
// - whatever a caller's code throws from inside an operation (a stream
//   set to throw, in a printer).
// A cover past its bound throws nothing: it is given up (see
// Set_cover_bound) and the operation returns as documented there.
// After any of these the manager stays usable and right: every operation
// that follows gives the result it would have given had the failed one
// never been called, and the handles held before are unchanged. What the
// failed operation leaves: the nodes it made before it failed stay in the
// table, unreferenced, until a collection frees them (dead, the node
// limit does not count them; the global ids they took are not given again,
// so the nodes made next are numbered after them); the node limit
// stays set (lift or raise it to go on past it); the cover under way, if
// any, is forgotten: Cover_given_up and the account of the last printed
// cover read as before it; a printer may have written part of its text,
// which the caller is to throw away; the marks and local numbers of nodes
// that a walk sets for its caller (Bdd_node_size, the node lists, dumps and
// emitters) may be left partly set, as after any such walk that the caller
// has not cleared.
#ifndef BDDPP_H
#define BDDPP_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iosfwd>
#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Stringpp.h"

class bddpp_manager;
class bdd_node;
class bdd_support;
class bdd_support_ref;
class bdd_support_table;
class bdd_unique_table;
class bdd_node_pool;
class bdd_computed_table;
class bdd_cover_memo;
struct bdd_cover_state;
class bdd_cover_scope;
class bdd_cover_account;
template <class V>
class bdd_node_memo;
template <class V>
class bdd_walk_memo;
class bdd_rebuild_memo;
class bdd_memo_storage;
struct bdd_work_context;

// Thrown by an operation that would make a manager's table pass its node
// limit (see bddpp_manager::Set_node_limit); nodes() is the count of live
// nodes that passed it. What a caller may do after it: see "Failed
// operations" below.
class bdd_node_limit_reached : public std::exception {
public:
  explicit bdd_node_limit_reached(int64_t nodes) : nodes_(nodes) {
    std::snprintf(text_, sizeof text_, "BDD node limit reached: %lld live nodes",
                  static_cast<long long>(nodes));
  }
  int64_t nodes() const { return nodes_; }
  const char* what() const noexcept override { return text_; }

private:
  int64_t nodes_;
  char text_[64];
};

// The creation names of a manager's variables, from name to variable id
// (ids are given in creation order: 0, 1, 2 ...).
class bdd_name_map {
public:
  bdd_name_map() : slots_(16, Slot{0, 0}) {}
  // The id of that name; -1 when no variable was created with it.
  int32_t find(const String& name) const;
  // Enters name with id (the next id) unless the name is known; returns the
  // name's id and whether it was entered.
  std::pair<int32_t, bool> try_emplace(const String& name, int32_t id);
  // Room for name as the next id: the try_emplace that follows asks for no
  // memory.
  void Make_room(const String& name);
  size_t size() const { return ends_.size(); }
  // Room for `count` names of `text_bytes` bytes in all without growing.
  void Reserve(size_t count, size_t text_bytes);
  // Forgets the name of the last id, given as `name` (when it is not that
  // name, the slots are searched for the id). Asks for no memory.
  void Erase_last(const String& name) noexcept;

private:
  struct Slot {
    uint32_t hash;
    uint32_t id_plus_one;  // 0: empty slot
  };
  static uint32_t Hash(const String& name);
  bool Is_name(uint32_t id, const String& name) const;
  void Grow();
  void Place_in(size_t slot_count);
  std::vector<char> text_;    // every name, one after the other, by id
  std::vector<size_t> ends_;  // by id: where its name ends in text_
  std::vector<Slot> slots_;
};

// Handle of one Boolean function: manager, link (+1 the node's function, -1
// its complement, 0 empty) and node. Copies keep a reference on the node.
class bdd {
public:
  bddpp_manager* manager;
  int32_t link;
  bdd_node* top_node;

  bdd() : manager(nullptr), link(0), top_node(nullptr) {}
  bdd(bddpp_manager* m, int32_t l, bdd_node* n);
  bdd(const bdd& other);
  bdd& operator=(const bdd& other);
  ~bdd();

  bddpp_manager* manager_ref() const { return manager; }
  int32_t link_type() const { return link; }
  bdd_node* node() const { return top_node; }

  // s "(" global id ")", preceded by "not " for a complemented handle.
  String vhdl_node_name(const String& s) const;

  bool operator==(const bdd& o) const {
    return manager == o.manager && link == o.link && top_node == o.top_node;
  }
  bool operator!=(const bdd& o) const { return !(*this == o); }
};

// Writes "adr manager= ..., link type =..., adr node= ..., node signature: ...".
std::ostream& operator<<(std::ostream& out, const bdd& f);

// A child link in 32 bits (0: no node). In the package's own files it
// reads as the child's address (its encoding and the functions declared
// inline here without a body are in bddpp_internal.h); callers reach the
// children through bdd_node::Then_node and Else_node.
class bdd_node_ref {
public:
  bdd_node_ref() = default;
  inline explicit bdd_node_ref(const bdd_node* n);
  inline bdd_node_ref& operator=(const bdd_node* n);
  inline operator bdd_node*() const;
  inline bdd_node* operator->() const;
  uint32_t bits = 0;
};

// One decision node in 20 bytes: the fields that every operation reads.
// The fields read seldom (manager, signature, support, mark, and the local
// number and stamp of the manager's walks) are reached through the
// functions below: the manager and the side tables of marks, walks and
// supports belong to the 2 MB block of the manager's pool that holds the
// node (see bdd_node_block in bddpp_internal.h), and the signature follows
// from the node's key. The fields and the lower-case functions declared
// inline are the package's own; its callers use the accessors.
class bdd_node {
public:
  bdd_node_ref then_node;
  bdd_node_ref else_node;
  // The variable id and the else link share a word: variable ids stay
  // below kMaxVariables (see bddpp_manager).
  int32_t var_id : 24;    // -1 constant node, -3 default-constructed node
  int32_t else_link : 8;  // +1 or -1
  int32_t ref_count;
  int32_t global_id;

  bdd_node();
  bdd_node(bddpp_manager* m, int32_t gid, int32_t vid, int32_t refs, int32_t elink, bdd_node* t,
           bdd_node* e);
  ~bdd_node();
  bdd_node(const bdd_node&) = delete;
  bdd_node& operator=(const bdd_node&) = delete;

  // Access for the package's callers, who go through these rather than
  // the fields and the lower-case functions: the then child (never
  // complemented), the else child (reached through the else link, +1 or
  // -1), the variable id (-1 for the constant node), the global id, the
  // reference count, the manager (null for a default-constructed node),
  // the mark and the local number the node lists and dumps write.
  bdd_node* Then_node() const;
  bdd_node* Else_node() const;
  int32_t Var_id() const { return var_id; }
  int32_t Else_link() const { return else_link; }
  int32_t Global_id() const { return global_id; }
  int32_t Ref_count() const { return ref_count; }
  bddpp_manager* Manager() const;
  uint32_t Mark() const;
  void Set_mark(uint32_t value);
  int32_t Local_number() const;

  // The package's own reading of the node (defined in bddpp_internal.h).
  // The manager of the node (null for a default-constructed node).
  inline bddpp_manager* manager() const;
  // The 64-bit signature: variable id in bits 41.., then child's global id
  // in bits 21.., else child's in bits 1.., bit 0 set for else link +1; the
  // variable id for the constant node (-1) and a default one (-3).
  inline int64_t signature() const;
  inline bdd_support_ref support() const;
  inline uint32_t mark() const;
  inline void set_mark(uint32_t value);
  inline int32_t local_number() const;
  inline void set_local_number(int32_t value);
  // The manager's walk that met the node last (0: none yet).
  inline uint32_t visit_stamp() const;
  inline void set_visit_stamp(uint32_t stamp);

  bool operator==(const bdd_node& o) const {
    return var_id == o.var_id && else_link == o.else_link && then_node.bits == o.then_node.bits &&
           else_node.bits == o.else_node.bits;
  }
  bool operator!=(const bdd_node& o) const { return !(*this == o); }

  // 1 when this node and every node below it are well formed, else 0.
  int is_correct() const;

  // Sets used[global id] to 1 for this node and every unmarked node below,
  // marking them (the second argument is not used).
  void Lustre_writing_node_used(int* used, bdd_node* unused);

private:
  friend class bddpp_manager;
  struct Unentered {};
  // A decision node of m over two nodes of m, not yet in m's unique table:
  // Find_or_create_bdd_node enters it where its search just missed (a
  // variable's own node is counted there without entering its slots).
  inline bdd_node(Unentered, int32_t gid, int32_t vid, int32_t elink, bdd_node* t, bdd_node* e);
  // Writes the variable id and the else link in one store: setting the two
  // fields one by one reads the word first, and a node made in a place that
  // is not in the caches waits for it.
  void Set_variable_word(int32_t vid, int32_t elink) {
    const uint32_t word = (static_cast<uint32_t>(vid) & 0xFFFFFFu) | static_cast<uint32_t>(elink)
                                                                         << 24;
    std::memcpy(reinterpret_cast<char*>(this) + 2 * sizeof(bdd_node_ref), &word, sizeof word);
  }
};

inline bdd::bdd(bddpp_manager* m, int32_t l, bdd_node* n) : manager(m), link(l), top_node(n) {
  if (n) ++n->ref_count;
}
inline bdd::bdd(const bdd& o) : manager(o.manager), link(o.link), top_node(o.top_node) {
  if (top_node) ++top_node->ref_count;
}
inline bdd& bdd::operator=(const bdd& o) {
  manager = o.manager;
  link = o.link;
  if (top_node != o.top_node) {
    if (top_node) --top_node->ref_count;
    top_node = o.top_node;
    if (top_node) ++top_node->ref_count;
  }
  return *this;
}
inline bdd::~bdd() {
  if (top_node) --top_node->ref_count;
}

// Version text of the package.
String Bdd_version();

// The variable order, cut into chunks so that entering a variable anywhere
// moves few others. Order index i has the place i + lead: chunk (i + lead)
// / B, offset (i + lead) % B, B a power of two near the square root of the
// variable count (the chunks are laid out anew with twice B when the count
// passes 2 B^2). The `lead` free places ahead of index 0 lie in the first
// chunk. Each chunk keeps its B ids in a ring: offset o is at slot (head +
// o) % B of its storage, so that turning the ring (head one up or down)
// moves every id of the chunk one place at once. A new variable moves the
// shorter side of the order one place: each whole chunk on the way turns
// its ring and hands one id to its neighbour, and only in the new
// variable's own chunk do ids move one by one, some B + count / B steps
// against count for one plain table. Entering a variable first or last
// moves none. Both lookups read two small records: the id's slot and its
// chunk, or the place's chunk and its slot.
class bdd_variable_order {  // order index by variable id
public:
  bdd_variable_order();
  // Order index of variable `id` (an id of the order).
  int32_t operator[](size_t id) const {
    if (id < flat.size()) return flat[id];
    const uint32_t w = slot_of[id];
    const chunk& c = chunks[w >> shift];
    return c.start - lead + static_cast<int32_t>((w - c.head) & mask);
  }
  // Variable id at order index `index` (0 <= index < Count()).
  int32_t Id_at(size_t index) const {
    const uint32_t v = static_cast<uint32_t>(index) + static_cast<uint32_t>(lead);
    const uint32_t pc = static_cast<uint32_t>(rank_chunk[v >> shift]);
    return ids[(pc << shift) | ((chunks[pc].head + v) & mask)];
  }
  int32_t Count() const { return count; }
  // Enters variable `id` at order index `index` (0 <= index <= Count()),
  // the variables from that index on moving one place down. Its room in
  // `slot_of` is made if need be. Memory is asked for before anything
  // changes: an insertion that fails leaves the order as it was.
  void Insert(int32_t index, int32_t id);
  // Takes the variable at order index `index` out (0 <= index < Count()),
  // the variables after it moving one place up. Asks for no memory.
  void Remove(int32_t index) noexcept;

  std::vector<uint32_t> slot_of;  // by variable id: chunk * B + slot

private:
  // While the order is short, the order index of each id in a plain array
  // as well, which the recursive operations read in one step; a variable
  // entered then moves the indices below its own one by one. Past
  // kFlatLimit variables the array is dropped for good (empty) and only
  // the chunks answer.
  static constexpr int32_t kFlatLimit = 4096;
  std::vector<int32_t> flat;  // by variable id
  bool flat_dropped = false;  // for good, even if Remove brings the count back under
  struct chunk {
    int32_t start;  // its first place: its rank in the order times B
    uint32_t head;  // the slot of offset 0
  };
  static constexpr int32_t kFirstShift = 6;
  static constexpr int32_t kLastShift = 16;
  // Lays the ids out in that order from place 0, B = 2^new_shift.
  void Lay_out(const std::vector<int32_t>& in_order, int32_t new_shift);
  void Add_chunk_back();
  void Add_chunk_front();  // lead grows by B
  void Insert_back(int32_t index, int32_t id);
  void Insert_front(int32_t index, int32_t id);
  // The storage of offset o of the chunk of rank r.
  uint32_t Slot(int32_t r, uint32_t o) const {
    const uint32_t pc = static_cast<uint32_t>(rank_chunk[static_cast<size_t>(r)]);
    return (pc << shift) | ((chunks[pc].head + o) & mask);
  }
  void Put(uint32_t w, int32_t id) {
    ids[w] = id;
    slot_of[static_cast<size_t>(id)] = w;
  }

  int32_t shift = kFirstShift;
  uint32_t mask = (uint32_t(1) << kFirstShift) - 1;
  int32_t lead = 0;
  int32_t count = 0;
  std::vector<chunk> chunks;        // by storage number
  std::vector<int32_t> rank_chunk;  // storage number by rank in the order
  std::vector<int32_t> ids;         // chunk pc's ring at pc * B
};

class bdd_order_ids {  // variable id by order index: a view of the order
public:
  int32_t operator[](size_t index) const { return order->Id_at(index); }
  const bdd_variable_order* order = nullptr;
};

class bddpp_manager {
public:
  // Variable ids stay below this bound (a node keeps its variable id in 24
  // bits); a manager asked for more ends the program.
  static constexpr int32_t kMaxVariables = int32_t(1) << 23;
  int32_t nb_vars;
  int32_t capacity;
  int32_t next_global_id;
  std::vector<String> names;           // by variable id
  std::vector<bdd_node*> var_nodes;    // by variable id
  bdd_variable_order id_to_index;      // by variable id
  bdd_order_ids index_to_id;           // by order index
  std::vector<bdd_node*> assoc_nodes;  // by variable id
  bdd_unique_table* unique_table;      // every node but the constant node (see below)
  bdd_name_map name_to_id;             // creation names
  int32_t gc_count;
  bdd_node* constant_node;

  // Read access for the package's callers, who go through these rather
  // than the fields: the number of variables, the order index of a
  // variable id and the id at an order index (inverse permutations of 0 to
  // Nb_vars() - 1), a variable's own node (then child the constant node,
  // complemented else child the constant node), the nodes the unique
  // table holds (the constant node aside) and the collections run so far.
  int32_t Nb_vars() const { return nb_vars; }
  int32_t Id_to_index(int32_t id) const { return id_to_index[static_cast<size_t>(id)]; }
  int32_t Index_to_id(int32_t index) const { return index_to_id[static_cast<size_t>(index)]; }
  bdd_node* Var_node(int32_t id) const { return var_nodes[static_cast<size_t>(id)]; }
  // The current name of a variable id, read in place (0 <= id < Nb_vars()).
  const String& Var_name(int32_t id) const { return names[static_cast<size_t>(id)]; }
  size_t Unique_table_size() const;
  int32_t Gc_count() const { return gc_count; }

  // Construction, variables and the unique table. A variable handle is
  // (this manager, +1, the variable's own node).
  bddpp_manager();                                      // no variables
  explicit bddpp_manager(const bddpp_manager* source);  // source's variables only
  ~bddpp_manager();  // frees every node at once; live handles become unusable
  bddpp_manager(const bddpp_manager&) = delete;
  bddpp_manager& operator=(const bddpp_manager&) = delete;

  // Node of a new variable last in the order (or of the known name's one).
  bdd_node* New_node_var_last(const String& name);
  bdd New_var_last(const String& name);
  // Room for `count` variables in all, whose names take `name_bytes` bytes,
  // made at once: the per-variable tables and the name map then take them
  // without growing (they double otherwise). Creates no node.
  void Reserve_variables(int32_t count, size_t name_bytes);
  // Node of a new variable inserted at an order index (0 <= index < nb_vars,
  // else a message and no node); later variables move down one place.
  bdd_node* New_node_var_before(int32_t index, const String& name);
  bdd New_var_before(int32_t index, const String& name);
  bdd New_var_before(const bdd& x, const String& name);  // at x's top index
  // Node of a new variable placed right after an order index (-1: the top).
  bdd_node* New_node_var_after(int32_t index, const String& name);
  bdd New_var_after(int32_t index, const String& name);
  bdd New_var_after(const bdd& x, const String& name);
  // Taking back the work of a caller's operation that failed half way
  // (one that made variables and nodes through several calls). A mark
  // notes the variables and the global ids given so far. Undo_to, called
  // once that work has let go of its handles, with no operation under way,
  // frees the nodes made since the mark that no handle holds, and those
  // made since that only they held, then drops the variables created since
  // the mark, the last first: the next one created takes the first dropped
  // one's id, and their names may be given again. A variable stays, and
  // those created before it, while a node still reads it (as its top
  // variable or below), or a handle, a node or a definition holds its own
  // node, or it has a definition. The global ids given are not given
  // again. It asks for no memory and throws nothing; it returns the
  // variable count after it.
  struct undo_mark {
    int32_t variables = 0;
    int32_t next_id = 0;
  };
  undo_mark Undo_mark() const { return undo_mark{nb_vars, next_global_id}; }
  int32_t Undo_to(const undo_mark& mark) noexcept;
  // The unique node at order index `index` with those links and children;
  // link (in-out) is multiplied by then_link and gives the result's link.
  bdd_node* Find_or_create_bdd_node(int32_t index, int32_t then_link, int32_t else_link,
                                    bdd_node* t, bdd_node* e, int32_t& link);
  // For the package's own walks (defined in bddpp_tables.h): the node
  // (var_id, else_link, t, e), found in the unique table or made there,
  // for a key that the walk knows well formed (t and e below the variable,
  // not both the constant with link +1): Find_or_create_bdd_node without
  // its checks.
  inline bdd_node* Make_node(int32_t var_id, int32_t else_link, bdd_node* t, bdd_node* e);
  // Make_node's second half, out of the recursive steps' way: makes the
  // node whose key the unique table's last search missed.
  bdd_node* Make_missed_node(int32_t var_id, int32_t else_link, bdd_node* t, bdd_node* e);
  void Map_integrate(bdd_node* n);  // enters n, replacing a node of the same key
  void Map_suppress(bdd_node* n);   // removes the node of n's key, if any
  // Frees the nodes no handle or parent refers to (variable nodes and the
  // constant node stay) and empties the operation cache; counts the call.
  // It never fails half way: the memory it needs is asked for before any
  // node goes, so that a refusal throws std::bad_alloc with the manager as
  // it was, and once it has begun freeing it asks for nothing it cannot do
  // without, and completes. The collections the manager runs on its own
  // and those of Collect_if_grown are the same: the operation that runs
  // one fails as a whole or goes on.
  void Bdd_gc();
  // Collections that follow the live work. Unless its caller chooses
  // otherwise, a manager collects on its own: at the entry of an operation
  // that its caller called (a conjunction, disjunction, if-then-else,
  // quantification, substitution, copy ..., not one that an operation runs
  // inside itself), where every node still needed is held by a handle or
  // lies below one, once the nodes made since the last collection outnumber
  // both the floor (kCollectionFloor unless set) and an eighth of the nodes
  // that collection kept (kOwnRoomShare). A node that
  // survives keeps its number; a freed one that is needed again is made
  // again under a new number, and the covers of the nodes that survive stay
  // in the cover memo. Whoever holds bare nodes made by the node forms
  // across such an entry must hold them by handles instead.
  static constexpr int64_t kCollectionFloor = int64_t(1) << 16;
  void Set_collection_floor(int64_t nodes) { collection_floor = nodes; }
  // Collections at the caller's points instead. Setting a threshold (0
  // included) ends the manager's own collections; a caller that holds every
  // function it still needs in handles may then call Collect_if_grown: once
  // the nodes made since the last collection outnumber both the threshold
  // and the nodes that collection kept, Bdd_gc runs. The cover operations
  // call it between their steps. A threshold of 0 never collects; setting
  // one starts the count afresh.
  void Set_collection_threshold(int64_t nodes);
  int64_t Collection_threshold() const { return collection_threshold; }
  bool Collects_on_its_own() const { return own_collections; }
  // Under the manager's own collections, the cover operations' steps (and
  // the callers' calls of it) are collection points of those too.
  void Collect_if_grown() {
    if (collection_threshold > 0 ? Collection_due() : own_collections && Own_collection_due())
      Collect_now();
  }
  // A collection point inside a walk that rebuilds a function level by
  // level (renaming, mapped copy), whose temporaries would otherwise pile up
  // until the walk ends: the walk holds every node it still needs by a
  // handle or a reference of its own, its memo's results aside, which the
  // memo forgets when they are freed. Collects when Collect_if_grown would,
  // only when that walk is the outermost operation.
  void Collect_in_walk_if_grown(bdd_rebuild_memo& memo) {
    if (operations_under_way == 1 &&
        (collection_threshold > 0 ? Collection_due() : own_collections && Own_collection_due()))
      Collect_in_walk(memo);
  }
  // One more than the largest global id ever given.
  int32_t Bdd_total_size() const { return next_global_id; }
  // Bound on the live nodes of the table, for a caller that builds one
  // function and would rather stop than let it fill the memory: once a new
  // node makes the table hold more than `nodes` (0, the default, bounds
  // nothing), the live ones are counted (the dead ones, that a collection
  // would free, left out; the nodes that the operation under way has made
  // count, as they hold its result so far), and the operation under way throws
  // bdd_node_limit_reached if they are more. Otherwise they are counted
  // again once the table has grown by what the bound leaves, or by a
  // quarter at least, so that the counts cost a share of the work: the
  // bound may be passed by that quarter before it is seen. The manager
  // stays usable (see "Failed operations" at the head of this file): the
  // caller may report the function and go on with others, under the same
  // bound or a new one. Node_limit_for_function sets the bound to the nodes
  // now in the table plus `kept`.
  void Set_node_limit(int64_t nodes) { node_limit = node_count_at = nodes; }
  void Node_limit_for_function(int64_t kept);
  int64_t Node_limit() const { return node_limit; }

  // Names: those of the variables now; lookups use the creation names.
  String Name_var_by_id(int32_t id) const;
  String Name_var_by_index(int32_t index) const;
  String Name_var_by_bdd(const bdd& f);                 // "1" or "0" for constants
  int32_t Id_var_by_name(const String& name) const;     // -1 when unknown
  int32_t Index_var_by_name(const String& name) const;  // -1 when unknown
  bdd Bdd_var_by_name(const String& name);              // zero when unknown

  // Boolean operations: new handles of this manager; operands need nodes.
  bdd Bdd_one();
  bdd Bdd_zero();
  bdd_node* Bdd_node_one() const { return constant_node; }
  bdd Bdd_not(const bdd& f);  // creates no node
  bdd Bdd_and(const bdd& f, const bdd& g);
  bdd Bdd_or(const bdd& f, const bdd& g);
  bdd Bdd_nand(const bdd& f, const bdd& g);
  bdd Bdd_nor(const bdd& f, const bdd& g);
  bdd Bdd_xor(const bdd& f, const bdd& g);
  bdd Bdd_xnor(const bdd& f, const bdd& g);
  bdd Bdd_eq(const bdd& f, const bdd& g);           // same as Bdd_xnor
  bdd Bdd_implication(const bdd& f, const bdd& g);  // not f or g
  bdd Bdd_ite(const bdd& f, const bdd& g, const bdd& h);
  // Condition: the variable at that order index with that link (-1: constant).
  bdd Bdd_ite(int32_t link, int32_t index, const bdd& g, const bdd& h);
  int Bdd_equiv(const bdd& f, const bdd& g);     // 1 when f = g
  int Bdd_imply(const bdd& f, const bdd& g);     // 1 when f implies g
  int Bdds_excl(const bdd& f, const bdd& g);     // 1 when f and g is zero
  int Bdds_exclude(const bdd& f, const bdd& g);  // same as Bdds_excl
  // Recursive forms on (link, node) pairs: the result node, its link in link.
  bdd_node* Bdd_and(int32_t a, bdd_node* n1, int32_t b, bdd_node* n2, int32_t& link);
  bdd_node* Bdd_or(int32_t a, bdd_node* n1, int32_t b, bdd_node* n2, int32_t& link);
  // Bdd_ite(1, index, (t_link, t), (e_link, e)): the walks' rebuilding step.
  bdd_node* Bdd_ite(int32_t index, int32_t t_link, bdd_node* t, int32_t e_link, bdd_node* e,
                    int32_t& link);
  // The same with the variable's id given too (0 <= index < nb_vars): the
  // step the package's own walks inline (bddpp_ite.h).
  inline bdd_node* Bdd_ite_at(int32_t var_id, int32_t index, int32_t t_link, bdd_node* t,
                              int32_t e_link, bdd_node* e, int32_t& link);

  // Top variable and cofactors.
  bdd Bdd_then(const bdd& f);              // f with its top variable true (fatal on constants)
  bdd Bdd_else(const bdd& f);              // f with its top variable false
  bdd Bdd_if(const bdd& f);                // the top variable's handle; zero for constants
  int32_t Bdd_if_id(const bdd& f);         // top variable id; -1 constant, -3 bad
  int32_t Id_var_by_bdd(const bdd& f);     // same as Bdd_if_id
  int32_t Bdd_if_index(const bdd& f);      // top order index; -1 constant, -3 bad
  int32_t Index_var_by_bdd(const bdd& f);  // same as Bdd_if_index

  // Variables as functions.
  bdd Bdd_var_by_id(int32_t id);        // zero and a message when out of range
  bdd Bdd_var_by_index(int32_t index);  // one for -1; empty handle when out of range
  bdd Bdd_swap_vars(const bdd& f, const bdd& x, const bdd& y);  // not provided: zero

  // Dependence and supports.
  int Bdd_node_depends_on(const bdd_node* n, const bdd_node* v);
  int Bdd_depends_on(const bdd& f, const bdd& v);  // f depends on v's top variable
  int Variable_awaited(const bdd& f, int32_t index);
  std::set<int32_t> set_of_id_depend_on(const bdd& f);     // variable ids
  std::set<int32_t> set_of_index_depend_on(const bdd& f);  // order indexes
  // The variable ids f depends on, ascending: its node's support when that
  // is known, else gathered by one walk over the nodes below and kept for
  // f's node alone: the nodes below are left without theirs (a chain of n
  // nodes would keep n (n + 1) / 2 ids). None for a constant or a handle
  // without node.
  void Support_ids(const bdd& f, std::vector<int32_t>& ids);
  // Writes nb_vars entries: 1 at the order index of each variable of f, else 0.
  void Present_variables(const bdd& f, int* array);
  int exists_common_variables(const bdd& f, const bdd& g);

  // Tests (1 or 0).
  int Bdd_is_zero_tautologic(const bdd& f) const;
  int Bdd_is_one_tautologic(const bdd& f) const;
  int Bdd_is_tautology(const bdd& f) const;             // zero or one
  int Bdd_is_tautology(const bdd& f, int value) const;  // one (value != 0) or zero
  int Bdd_is_var(const bdd& f) const;
  int Bdd_is_negvar(const bdd& f) const;
  int Bdd_is_cube(const bdd& f);  // constants and products of literals

  // Marks and sizes.
  void Bdd_clear_marks(bdd_node* n);  // clears the marks of n and below
  void Bdd_clear_marks(const bdd& f);
  void Bdd_global_clear_marks();  // clears every mark of the manager
  // Numbers unmarked nodes depth first (then before else) from first, marking
  // them; returns the next free number.
  int32_t Bdd_incremental_id(bdd_node* n, int32_t first);
  // Distinct nodes below n (n and the constant included); leaves them
  // marked and numbered from 0.
  int32_t Bdd_node_size(bdd_node* n);
  int32_t Bdd_size(const bdd& f);

  // Literals, cubes and evaluation. Literal arrays have nb_vars entries by
  // order index: 1 true, 0 false, 2 absent or unknown.
  void Bdd_to_literals(const bdd& f, int* array);  // the cube's literal array
  void Bdd_to_literals(const bdd& f, std::list<int32_t>& positives, std::list<int32_t>& negatives);
  void Bdd_node_to_literals(int32_t link, bdd_node* n, int* array);
  void Bdd_node_to_literals(int32_t link, bdd_node* n, std::list<int32_t>& positives,
                            std::list<int32_t>& negatives);
  bdd Literals_to_bdd(const int* array);  // the cube of a literal array
  // The cube of the literals (order index, value 1 or 0), given in ascending
  // order index, conjoined from the last one up: the nodes the covers' cubes
  // are made of, whichever cover lists them.
  bdd Bdd_cube_of_literals(const std::vector<std::pair<int32_t, int>>& literals);
  // Product of count variables: each one where its bit of code is 1, its
  // complement where it is 0; zero for a negative code.
  bdd Minterm(int32_t code, int32_t count, const bdd* variables);
  // Writes the first path to one (then side first) into array; 1 when found.
  int Bdd_OneSat(bdd_node* n, int32_t link, int* array);
  bdd Bdd_satisfy(const bdd& f);        // cube of that path; zero for zero
  bdd Bdd_one_implicant(const bdd& f);  // a cube that implies f
  // Three-valued value of f under a literal array: 1, 0 or 2 (undetermined).
  int Bdd_eval_for_literal(const bdd& f, const int* array);

  // Quantification, simplification and reduction.
  // f with the variables of the cube fixed (constants: f unchanged).
  bdd Bdd_cube_reduce(const bdd& f, const bdd& cube);
  bdd_node* Bdd_cube_reduce(int32_t f_link, bdd_node* f_node, int32_t cube_link,
                            bdd_node* cube_node, int32_t& link);
  // f with the variables of value 1 or 0 in the literal array fixed.
  bdd_node* Bdd_cube_reduce(int32_t f_link, bdd_node* f_node, const int* array, int32_t& link);
  bdd Bdd_exist(const bdd& f, const bdd& v);   // v a literal, else f itself
  bdd Bdd_forall(const bdd& f, const bdd& v);  // v a literal, else f itself
  // f itself without a common variable; the cofactor by a cube care;
  // otherwise the conjunction of the cofactors by care's path cubes.
  bdd Bdd_reduce(const bdd& f, const bdd& care);
  bdd Bdd_eval(const bdd& f, const int* array);  // successive literal cofactors
  int Variable_true_awaited(const bdd& f, int32_t index);
  int Variable_false_awaited(const bdd& f, int32_t index);
  // f widened variable by variable while it stays disjoint from g.
  bdd Bdd_simplify(const bdd& f, const bdd& g);
  bdd Bdd_simplify2(const bdd& f, const bdd& g);
  // Truth-table code of f over x[0..n-1] (n <= 5): bit m is set when
  // minterm m implies f.
  int32_t Id_function_by_bdd(bdd f, int32_t n, const bdd* x);
  bdd Bdd_function_by_id(uint32_t code, int32_t n, const bdd* x);

  // Substitution, transfer and truth tables. Index maps are arrays by
  // order index (of the source for the copies) giving the order index that
  // replaces each variable; -1 stands for the constant one.
  // f with every variable at order index n or more quantified away.
  bdd Bdd_keep_first_variables(const bdd& f, int32_t n);
  // f with the variable x replaced by g; zero and a warning when x is not a
  // variable handle.
  bdd Bdd_compose(const bdd& f, const bdd& x, const bdd& g);
  bdd Bdd_compose_loc(const bdd& f, const bdd& x, const bdd& g);  // no check on x
  // f with the variable at each order index i replaced by the one at map[i].
  bdd Bdd_replace_vars(const bdd& f, const int32_t* map);
  // Defines the variable x as g (see Bdd_follow_assoc); fatal when x is not
  // a variable, unless x and g are the same constant.
  void Bdd_assoc_bdd_to_var(const bdd& g, const bdd& x);
  // f with its variables replaced by their definitions; k gets -1 or the
  // order index of a variable defined through itself.
  bdd Bdd_follow_assoc(const bdd& f, int32_t& k);
  // The function defined for a variable (the variable itself when none).
  bdd Bdd_association(int32_t id);
  // Stability report of a variable defined through itself.
  void Print_Fixes_Points(std::ostream& out, const bdd& f);
  // 2^count entries, one per assignment of the variables (bit k of the
  // entry number for variables[k]): '1', '0' or '?' / one, zero or the rest.
  void Truth_table(const bdd& f, int32_t count, const bdd* variables, char* characters);
  void Bdd_truth_table(const bdd& f, int32_t count, const bdd* variables, bdd* results);

  // Boolean expression parser (parse_exp_bdd.h). The function of the text,
  // or zero after a message; *error gets the parser's code when it ran.
  bdd Parse_expression(const String& text, int* error);
  // The same accepting a priority prefix "<" priority ">".
  bdd Parse_expression(const String& text, int* priority, int* error);

  // Diagnostics used by the internal-error reports.
  int Bdd_is_correct(const bdd& f);   // numbers f's nodes from 1 and checks them
  void Bdd_stats(std::ostream& out);  // debug listing of the whole manager
  String Bdd_version() const;         // "4.7"
  int32_t Max_number_of_terms() const { return 1000000; }
  void Bdd_var_reorder();       // not provided: a message only
  bdd Bdd_dup(const bdd& f);    // a copy, with a warning
  void Bdd_free(const bdd& f);  // frees nothing, with a warning
  // One line per variable: its name and its associated function.
  void debug_variables(std::ostream& out);

  // Renaming: printers show the new names, lookups keep the creation names.
  void Rename_var(const String& new_name, const String& old_name);
  void Change_name_by_index(int32_t index, const String& name);
  void Change_name_by_id(int32_t id, const String& name);
  void Replace_char_in_all_names(char c, char d);
  void No_begin_underscore_name();  // "v" before names starting with "_"

  // Structure dumps and node lists. The stream forms flush every line.
  void Chars(char c, int count, std::ostream& out);  // c, count times
  void Chars(char c, int count, FILE* file);
  // Numbers f's nodes, then writes its indented tree.
  void Print_bdd_structure(std::ostream& out, const bdd& f);
  void Print_bdd_structure(FILE* file, const bdd& f);
  // Indented if/else tree below n, by local number, each shared node once.
  void Print_bdd_structure_loc(std::ostream& out, int indent, bdd_node* n);
  void Print_bdd_structure_loc(FILE* file, int indent, bdd_node* n);
  // The same tree by global id, every shared node in full each time.
  void Print_bdd_global_structure_loc(std::ostream& out, int indent, bdd_node* n);
  void Print_bdd_global_structure_loc(FILE* file, int indent, bdd_node* n);
  // "local: index:then:else,link" (no line end); the mapped form writes
  // map[index] for the index.
  void Print_bdd_node(std::ostream& out, bdd_node* n);
  void Print_bdd_node(std::ostream& out, bdd_node* n, const int32_t* map);
  void Print_bdd_node_with_adress(std::ostream& out, bdd_node* n);
  // Node lines of the unmarked nodes below n, marking them.
  void Print_bdd_by_nodes_list_loc(std::ostream& out, bdd_node* n);
  void Print_bdd_by_nodes_list_loc(std::ostream& out, bdd_node* n, const int32_t* map);
  void Print_bdd_by_nodes_list(std::ostream& out, const bdd& f);
  void Print_bdd_by_nodes_list(std::ostream& out, const bdd& f, const int32_t* map);
  // Every node of the listed functions once, numbered across the list.
  void Print_bdds_list_by_nodes_list(std::ostream& out, const std::list<bdd>& functions);
  void Print_bdds_list_by_nodes_list(std::ostream& out, const std::list<bdd>& functions,
                                     const int32_t* map);

  // Per-node code emitters: one statement per unmarked node below n,
  // children first, each named by its global id; every node written is
  // marked. Texts: or, and, not prefix, not suffix, variable prefix,
  // variable suffix, false text, statement end, then the array name (nine
  // texts) or the line prefix and the array name (ten texts).
  void Print_node_for_eval(const String& or_text, const String& and_text, const String& not_prefix,
                           const String& not_suffix, const String& var_prefix,
                           const String& var_suffix, const String& false_text, const String& end,
                           const String& array, std::ostream& out, bdd_node* n);
  void Print_node_for_eval(const String& or_text, const String& and_text, const String& not_prefix,
                           const String& not_suffix, const String& var_prefix,
                           const String& var_suffix, const String& false_text, const String& end,
                           const String& line_prefix, const String& array, std::ostream& out,
                           bdd_node* n);
  // The statements of the nine-text form appended to `text`, unflushed: a
  // writer that gathers its body in memory takes them without a stream.
  void Append_node_for_eval(const String& or_text, const String& and_text, const String& not_prefix,
                            const String& not_suffix, const String& var_prefix,
                            const String& var_suffix, const String& false_text, const String& end,
                            const String& array, String& text, bdd_node* n);
  // Counts the statements that Print_node_for_eval would write below n,
  // marking the same nodes, and those of them that branch (the lines with
  // the OR text: every node but the constant and the variables' own nodes).
  void Count_node_for_eval(bdd_node* n, int64_t& statements, int64_t& branching);
  // Nodes named base "_" global id instead of array "[" global id "]".
  void Print_node_for_eval_arrayless(const String& or_text, const String& and_text,
                                     const String& not_prefix, const String& not_suffix,
                                     const String& var_prefix, const String& var_suffix,
                                     const String& false_text, const String& end,
                                     const String& base, std::ostream& out, bdd_node* n);
  void Print_node_for_eval_arrayless(const String& or_text, const String& and_text,
                                     const String& not_prefix, const String& not_suffix,
                                     const String& var_prefix, const String& var_suffix,
                                     const String& false_text, const String& end,
                                     const String& line_prefix, const String& base,
                                     std::ostream& out, bdd_node* n);
  // Definitions "base_g:= ...;" in the NuSMV style.
  void Print_node_for_eval_NUSMV(const String& var_prefix, const String& var_suffix,
                                 const String& line_prefix, const String& base, std::ostream& out,
                                 bdd_node* n);
  // VHDL assignments to s(global id); variables' own nodes are assigned by
  // Print_node_for_eval_VHDL_input.
  void Print_node_for_eval_VHDL(const String& s, std::ostream& out, bdd_node* n);
  // The same appended to `text`.
  void Append_node_for_eval_VHDL(const String& s, String& text, bdd_node* n);
  // One BLIF ".names" block per node, signals base "_" global id.
  void Print_node_for_eval_BLIF(const String& var_prefix, const String& var_suffix,
                                const String& base, std::ostream& out, bdd_node* n);
  // s(global id of the variable's node) <= '0'; (no mark).
  void Print_node_for_eval_VHDL_reset_input(const String& s, std::ostream& out, const String& name);
  // s(global id of the variable's node) <= prefix name suffix; and marks it.
  void Print_node_for_eval_VHDL_input(const String& prefix, const String& suffix, const String& s,
                                      std::ostream& out, const String& name);
  // The lines of the two above for every name of the list, in its order, in
  // one text and from one pass over the variables' names.
  void Append_node_for_eval_VHDL_reset_inputs(const String& s, String& text,
                                              const std::list<String>& names_wanted);
  void Append_node_for_eval_VHDL_inputs(const String& prefix, const String& suffix, const String& s,
                                        String& text, const std::list<String>& names_wanted);

  // Compiled-table rows: one header naming the input columns (the
  // variables f reads, by order index) and the output x, then one row per
  // cube of f's cover. Texts: column prefix, column suffix, header start,
  // header end, row separator, table end, value separator.
  void PLA_print_pref_suff(std::ostream& out, const bdd& x, const bdd& f,
                           const String& column_prefix, const String& column_suffix,
                           const String& header_start, const String& header_end,
                           const String& row_separator, const String& table_end,
                           const String& value_separator, int mode);
  // Columns numbered numbers[order index] instead of named.
  void PLA_print_pref_suff_with_renaming(std::ostream& out, const bdd& x, const bdd& f,
                                         const String& column_prefix, const String& column_suffix,
                                         const String& header_start, const String& header_end,
                                         const String& row_separator, const String& table_end,
                                         const String& value_separator, int mode,
                                         const int32_t* numbers);
  void BLIF_print(std::ostream& out, const bdd& x, const bdd& f, int mode);
  void QVC_print(std::ostream& out, const int32_t* numbers, const bdd& x, const bdd& f, int mode);

  // Covers and sum-of-products printers
  // A cover is a list of cubes whose OR is the function. Each cover operation
  // clears its list first; every node it makes is numbered in call order.
  // Fills cubes with f's cover: mode 1, 2 or 3 that cover, any other mode 0.
  // A handle of another manager (or without node) ends the program.
  void Bdd_sop(const bdd& f, std::list<bdd>& cubes, int mode);
  // Disjoint cubes, each the first satisfying path of what remains of f.
  void Bdd_sop_0(const bdd& f, std::list<bdd>& cubes);
  // The mode-0 cubes widened while they imply f, the covered ones dropped.
  void Bdd_sop_1(const bdd& f, std::list<bdd>& cubes);
  // Essential primes completed by other primes; mode 1 when strictly shorter.
  void Bdd_sop_2(const bdd& f, std::list<bdd>& cubes);
  // Fixed covers of 34 functions of the first four variables, else mode 2.
  void Bdd_sop_2plus(const bdd& f, std::list<bdd>& cubes);
  // The prime implicants of f, in the order the expansion tree finds them.
  void Bdd_prime_implicants(const bdd& f, std::list<bdd>& primes);
  // The primes of f split into essential ones and the others, in prime order.
  void Bdd_essential_implicants(const bdd& f, std::list<bdd>& essentials, std::list<bdd>& others);
  // OR of f's primes, each widened while it stays disjoint from g.
  bdd Bdd_simplify3(const bdd& f, const bdd& g);

  // Printers: literals in ascending order index joined by and_text, a
  // negative one inside not_prefix and not_suffix, names inside prefix and
  // suffix; cubes of f's cover joined by or_text. Constants and an empty
  // cover print "0" or "1". The stream forms write no line end.
  String Print_product_to_String_pref_suff(const char* and_text, const char* not_prefix,
                                           const char* not_suffix, const bdd& cube,
                                           const char* prefix, const char* suffix);
  String Print_product_to_String(const char* and_text, const char* not_prefix,
                                 const char* not_suffix, const bdd& cube);
  void Print_product(const char* and_text, const char* not_prefix, const char* not_suffix,
                     std::ostream& out, const bdd& cube);
  void Print_product_pref_suff(const char* and_text, const char* not_prefix, const char* not_suffix,
                               std::ostream& out, const bdd& cube, const char* prefix,
                               const char* suffix);
  String Print_sop_to_String_pref_suff(const char* or_text, const char* and_text,
                                       const char* not_prefix, const char* not_suffix, const bdd& f,
                                       const char* prefix, const char* suffix, int mode);
  String Print_sop_to_String(const char* or_text, const char* and_text, const char* not_prefix,
                             const char* not_suffix, const bdd& f, int mode);
  void Print_sop(const char* or_text, const char* and_text, const char* not_prefix,
                 const char* not_suffix, std::ostream& out, const bdd& f, int mode);
  void Print_sop_pref_suff(const char* or_text, const char* and_text, const char* not_prefix,
                           const char* not_suffix, std::ostream& out, const bdd& f,
                           const char* prefix, const char* suffix, int mode);
  // Writes the text of Print_sop_to_String_pref_suff to out one cube at a
  // time: the disjoint cover (mode 0) as its cubes are taken from the
  // remainder, the others once their list is complete; neither the list of
  // a disjoint cover nor the whole text is held. `filter`, when given,
  // rewrites each piece of text before it is written. When the cover is
  // given up (see Set_cover_bound), the writer stops: what it wrote is the
  // start of the text, which the caller is to throw away.
  void Write_sop(std::ostream& out, const char* or_text, const char* and_text,
                 const char* not_prefix, const char* not_suffix, const bdd& f, const char* prefix,
                 const char* suffix, int mode, String (*filter)(const String&) = nullptr);
  // The same text appended to `text`, which is written on to `out` and
  // emptied each time it reaches kWrittenPiece bytes: a writer gathers its
  // body in one string and a long disjoint cover still goes out as it is
  // taken. What is left in `text` is the caller's to write.
  static constexpr size_t kWrittenPiece = size_t(1) << 18;
  void Write_sop(String& text, std::ostream& out, const char* or_text, const char* and_text,
                 const char* not_prefix, const char* not_suffix, const bdd& f, const char* prefix,
                 const char* suffix, int mode, String (*filter)(const String&) = nullptr);
  // Bound on the work of one cover asked of Bdd_sop or of a printer: its
  // steps (a cube taken from the remainder, a literal tried in widening a
  // cube, one OR of a redundancy or essential test, one node of the
  // expansion tree, one implication test between implicants, one prime
  // tried by the greedy passes) plus the nodes it creates, which is where
  // the time goes when a step works on a large diagram. 0 (the default)
  // bounds nothing. A cover that needs more steps is given up: Bdd_sop
  // leaves its list empty, the printers stop writing, and Cover_given_up()
  // holds until the next cover is asked for. The steps also serve as the
  // covers' collection points (Collect_if_grown). `kept_nodes` (0: none)
  // bounds the nodes a cover may keep alive beyond those of the table when
  // it began, as the collections that run while the work goes count them
  // (see Set_collection_threshold): a cover past it is given up the same way.
  void Set_cover_bound(int64_t steps, int64_t kept_nodes = 0) {
    cover_bound = steps;
    cover_node_bound = kept_nodes;
    cover_steps_down = false;
  }
  int64_t Cover_bound() const { return cover_bound; }
  bool Cover_given_up() const;
  // Bounds for each level of the printers (Write_sop, Append_sop and the
  // texts built on them), in the same work as Set_cover_bound (0: none);
  // they replace the single bound and make the printers step down: a cover
  // of mode 2 or 3 past the level-2 bound gives the mode-1 cover, a mode-1
  // cover past the level-1 bound the disjoint cover, each under its own
  // bound; only a disjoint cover past the level-0 bound is given up. The
  // cover a printer wrote stands for its mode in the cover memo, so that a
  // cover is tried once while its node lives.
  void Set_cover_level_bounds(int64_t level0, int64_t level1, int64_t level2,
                              int64_t kept_nodes = 0);
  // The mode of the cover the last printer call wrote (-1 when it was given
  // up or wrote a constant's text only), and whether it was below the mode
  // asked for.
  int Cover_mode_written() const { return cover_mode_written; }
  bool Cover_stepped_down() const { return cover_stepped_down; }
  // The levels a printer tried, for the messages, of a cover asked at
  // `level` (a mode: 3 is level 2) and written at `written` (-1: at none):
  // "level 2", "levels 2 and 1", "levels 2, 1 and 0".
  static String Cover_levels_tried(int level, int written);
  // The units of work (steps plus nodes made, as the bounds above count
  // them) of every bounded cover worked out since the manager was made,
  // those given up included; a cover read from the cover memo adds none.
  // A caller that prints many covers can bound them as a whole with it.
  int64_t Cover_work_done() const { return cover_work_done; }
  // Forgets the last printed cover: its mode, its step-down and whether it
  // was given up (a cover under way is left alone).
  void Forget_printed_cover();
  // Appends the text of Print_sop_to_String_pref_suff to `text`.
  void Append_sop(String& text, const char* or_text, const char* and_text, const char* not_prefix,
                  const char* not_suffix, const bdd& f, const char* prefix, const char* suffix,
                  int mode);
  // "not tick" / "tick" for the constants, else the cover with " or ",
  // " and ", "not ".
  String Print_sop_to_ESTEREL_String(const bdd& f, int mode);
  // "'0'" / "'1'" for the constants, else the cover with ") or (", " and ",
  // "not ", in parentheses when it has two cubes or more.
  String Print_sop_to_VHDL_String(const bdd& f, int mode);
  // Variables written as array[order index].
  void Print_cat_product(const char* and_text, const char* not_prefix, const char* not_suffix,
                         std::ostream& out, const bdd& cube, const String& array);
  void Print_cat_sop(const char* or_text, const char* and_text, const char* not_prefix,
                     const char* not_suffix, std::ostream& out, const bdd& f, const String& array,
                     int mode);
  // Literals as comma-separated numbers from `numbers` (by order index),
  // moved by the offset; an index missing from the map ends the program.
  void Print_cat_product(std::ostream& out, const bdd& cube, const std::map<int32_t, int>& numbers,
                         int offset, bool flag);
  // end of covers and printers

  // Switches the operation caches (computed table and per-call memos) on or
  // off. Results and node numbering are the same either way; off only
  // serves to check exactly that. One exception: a cover printed again
  // after a collection that ran as the work goes (the manager's own, or at
  // the caller's points) is read back from the cover memo with the caches
  // on, but worked out again, its freed nodes made anew, with them off.
  void Set_caches(bool on);
  bool Caches_on() const { return caches_on; }

  // The package's own: the scratch its operations borrow (bddpp_work.h).
  bdd_work_context& Work_context() { return *work; }

private:
  friend class bdd_node;
  friend class bdd_support_table;
  friend class Tdd;
  friend struct bdd_cover_work;
  template <class V>
  friend class bdd_walk_memo;
  friend class bdd_rebuild_memo;

  bdd_node_pool* pool;
  bdd_computed_table* computed;
  bdd_cover_memo* covers;                    // printed covers, of the nodes still in the table
  bdd_memo_storage* memo_storage = nullptr;  // the rebuild memos' table
  uint32_t walk_stamp;
  bool caches_on;
  int64_t known_supports;            // nodes whose support has been worked out
  int64_t collection_threshold = 0;  // see Collect_if_grown
  int64_t node_limit = 0;            // see Set_node_limit
  int64_t node_count_at = 0;         // the table's size at which the live nodes are counted
  void Count_live_nodes();
  // The settings of the covers (see Set_cover_bound and
  // Set_cover_level_bounds).
  int64_t cover_bound = 0;
  int64_t cover_node_bound = 0;
  bool cover_steps_down = false;
  int64_t cover_level_bound[3] = {0, 0, 0};
  // The count of the cover being worked out, held by the bdd_cover_scope
  // that began it in the work context; null between covers.
  bdd_cover_state* Cover_under_way() const;
  friend class bdd_cover_scope;
  friend class bdd_cover_account;
  // What the last cover left for its caller: whether it was given up, and
  // of a printer call, the mode written and whether it stepped down.
  bool cover_given_up = false;
  int cover_mode_written = -1;
  int64_t cover_work_done = 0;  // see Cover_work_done
  bool cover_stepped_down = false;
  // Whether the cover under way has been given up (false between covers).
  bool Cover_stopped() const;
  // The cover of f in `mode` for the printers, stepping down as
  // Set_cover_level_bounds says; null when it is given up, or, when
  // `stream_disjoint` is set, when the disjoint cover is to be written as
  // it is taken. `written`: the mode of the cover given (0 for the
  // disjoint cover to be taken), -1 when it is given up. The cover is in the
  // memo or in `layout` (see Cover_of).
  const int32_t* Printed_cover(const bdd& f, int mode, bool stream_disjoint, int& written,
                               std::vector<int32_t>& layout);
  // Keeps the account of a printer call that asked for a mode and wrote
  // another (-1: none), once it is done.
  void Account_printed_cover(int asked, int written);
  // The memo's record of the mode that stands for `mode` on f (the mode
  // itself when none).
  int Mode_standing_for(const bdd& f, int mode);
  // One step of a cover (and a collection point): false once the cover is
  // given up.
  bool Cover_step();
  // A collection point inside a step: false once the cover is given up,
  // for the nodes it keeps alive.
  bool Cover_room();
  // Whether the cover keeps more nodes alive than it may (see Cover_room).
  bool Cover_keeps_too_many(const bdd_cover_state& c) const;
  bdd Or_of_others(const std::vector<bdd>& v, size_t skip);
  // Ends the program unless f is a handle of this manager with a node.
  void Check_cover_handle(const bdd& f);
  int64_t made_at_collection = 0;  // next_global_id after the last collection
  int64_t kept_at_collection = 0;  // nodes that collection kept
  bool Collection_due() const {
    const int64_t made = int64_t(next_global_id) - made_at_collection;
    return made >= collection_threshold && made >= kept_at_collection;
  }
  bool Own_collection_due() const {
    const int64_t made = int64_t(next_global_id) - made_at_collection;
    return made >= collection_floor && made >= kept_at_collection / kOwnRoomShare;
  }
  // The room for the nodes made between two own collections, as a share
  // of the nodes kept: an eighth keeps a large computation's pool and its
  // table's slots close to its live nodes, at the cost of a sweep of the
  // pool for every eighth made.
  static constexpr int64_t kOwnRoomShare = 8;
  void Collect_now();
  void Collect_in_walk(bdd_rebuild_memo& memo);
  bdd_rebuild_memo* walk_memo = nullptr;  // the memo of a walk that collects (see Bdd_gc)
  // The manager's own collections (see kCollectionFloor): whether they run,
  // and the operations under way (only the outermost one collects).
  bool own_collections = true;
  int64_t collection_floor = kCollectionFloor;
  bool in_own_collection = false;  // Bdd_gc runs as one of them
  int32_t operations_under_way = 0;
  // The first global id that the outermost operation under way gave (or
  // will give): the nodes it has made are the ones from there on.
  int32_t operation_first_id = 0;
  friend class bdd_operation_scope;

  // The variables' own nodes are counted in the unique table's size but
  // kept out of its slots: no search looks them up (Find_or_create_bdd_node
  // answers a key with two constant children from var_nodes), so entering
  // each new variable there would only cost a cache miss and table growth.
  // They join the slots for good at the first collection that places the
  // table anew, or when a node with such a key is entered or removed by
  // hand (so that Map_integrate and Map_suppress keep their meaning).
  bool var_nodes_in_slots;
  void Put_var_nodes_in_slots();
  // Whether the unique table's entries hold the pool's decision nodes and
  // no other node (the variable nodes kept out of the slots aside): false
  // from a node entered or removed by hand to the next collection that
  // places the table anew from the pool.
  bool pool_in_table = true;
  void Grow_unique_table();
  // Calls visit(node) for every node the unique table counts.
  template <class F>
  void For_each_listed_node(F visit);
  void Make_tables();
  void Free_tables();
  void Grow_tables();
  void Size_tables(int32_t new_capacity);
  inline int32_t Take_global_id();
  [[noreturn]] void No_global_id_left();
  bdd_node* Create_var_node(int32_t index, const String& name);
  bool Variable_ite(const bdd& f, const bdd& g, const bdd& h, bdd& r);
  bdd_node* Literal_ite(int32_t var_id, int32_t index, int32_t t_link, bdd_node* t, int32_t e_link,
                        bdd_node* e, int32_t& link);
  inline bdd_node* Variable_ite_node(int32_t var_id, int32_t index, int32_t g_link, bdd_node* g,
                                     int32_t h_link, bdd_node* h, int32_t& link);
  template <bool DISJUNCTION>
  bdd_node* Apply_rec(int32_t a, bdd_node* n1, int32_t b, bdd_node* n2, int32_t& link);
  // The recursion of Apply_rec on edges: a node's address with bit 0 set
  // for link -1 (see bddpp_apply.cpp). A disjunction runs as the
  // conjunction of the complements; DISJUNCTION only tells the report of
  // an internal error which operation it was.
  template <bool DISJUNCTION>
  uintptr_t And_edges(uintptr_t f, uintptr_t g);
  template <bool DISJUNCTION>
  uintptr_t And_step(uintptr_t f, uintptr_t g);
  template <bool DISJUNCTION>
  uintptr_t And_step_deeper(uintptr_t f, uintptr_t g);
  bdd_node* Cube_reduce_rec(int32_t a, bdd_node* n, const int* array, int32_t& link,
                            bdd_walk_memo<std::pair<bdd_node*, int32_t>>* memo);
  // Sets the definition of the variable of that id (held by a reference).
  void Set_association(int32_t id, int32_t link, bdd_node* n);
  // Definitions by variable id: their links and whether the table holds a
  // reference on the node (a definition given by Bdd_assoc_bdd_to_var).
  std::vector<int32_t> assoc_links;
  std::vector<char> assoc_held;
  // The scratch the operations borrow (see bddpp_work.h).
  bdd_work_context* work;
  // f's cover in the mode, laid out as the cover memo keeps it, worked out
  // under `bound` (see Set_cover_bound) unless a cover is under way: in the
  // memo, or in `layout`, the caller's (a lease of the work context's).
  const int32_t* Cover_of(const bdd& f, int mode, int64_t bound, std::vector<int32_t>& layout);
  // Lays f's disjoint cover out in `cover` as the memo keeps it, its cubes
  // read from f's diagram with no node made, under `bound` in cubes plus
  // literals (0: none); false when f's diagram is too large to be read so.
  // Cover_given_up tells whether the cover passed the bound.
  bool Read_disjoint_cover(const bdd& f, int64_t bound, std::vector<int32_t>& cover);
  // Bdd_sop under `bound`.
  void Sop_under(const bdd& f, std::list<bdd>& cubes, int mode, int64_t bound);
  uint32_t New_walk_stamp();
  void Clear_marks_below(bdd_node* n, uint32_t stamp);
  [[noreturn]] void Internal_error_dump(bool disjunction, int32_t a, bdd_node* n1, int32_t b,
                                        bdd_node* n2, int32_t p, bdd_node* r);
};

// Copies between managers. The mapped forms turn the variable at source
// order index i into the target's at map[i]; the identity forms need the
// same variables in the same order; the by-name forms create the missing
// names at the end of the target's order (a copy by name that fails
// takes back those it created). Node forms: link +1 understood.
bdd Bdd_isomorphe(bddpp_manager* target, bddpp_manager* source, const bdd& f, const int32_t* map);
bdd_node* Bdd_isomorphe(bddpp_manager* target, bddpp_manager* source, bdd_node* n,
                        const int32_t* map);
bdd Bdd_isomorphe(bddpp_manager* target, bddpp_manager* source, const bdd& f);
bdd_node* Bdd_isomorphe(bddpp_manager* target, bddpp_manager* source, bdd_node* n);
bdd Bdd_isomorphe_by_name(bddpp_manager* target, bddpp_manager* source, const bdd& f);
bdd_node* Bdd_isomorphe_by_name(bddpp_manager* target, bddpp_manager* source, bdd_node* n);

// The node line of n through its own manager; nothing for a null node.
void Print_bdd_node(std::ostream& out, bdd_node* n);

// Sum of the character capacities of n texts (0 when n <= 0).
int64_t String_table_memory_size(const String* texts, int32_t n);

// Covers and sum-of-products printers (free functions and the prime tree)
// Writes f as a mode-0 cover with " + ", " . " and "!".
void Print_debug_bdd(std::ostream& out, const bdd& f);

// end of covers and printers (free functions and the prime tree)

#endif
