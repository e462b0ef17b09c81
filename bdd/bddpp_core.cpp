// bddpp_core.cpp: handles, nodes, the manager, its variables, its unique
// table and garbage collection.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <new>
#include <unordered_map>
#include <vector>

#include "bddpp_internal.h"
#include "bddpp_memo.h"
#include "bddpp_tables.h"
#include "bddpp_testing.h"
#include "bddpp_work.h"

// ---------------------------------------------------------------------------
// Supports and handles

const bdd_support* bdd_support_ref::get() const {
  bdd_support_table& table = bdd_support_table::Shared();
  uint32_t number = bdd_support_number(node_);
  if (number != unknown) return table.Get(number);
  return table.Of_node(node_);
}

const int32_t* bdd_support_ref::begin() const {
  const bdd_support* s = get();
  return s ? s->begin() : nullptr;
}

const int32_t* bdd_support_ref::end() const {
  const bdd_support* s = get();
  return s ? s->end() : nullptr;
}

size_t bdd_support_ref::size() const {
  const bdd_support* s = get();
  return s ? s->size() : 0;
}

bool bdd_support_ref::contains(int32_t id) const {
  const bdd_support* s = get();
  return s && std::binary_search(s->begin(), s->end(), id);
}

String bdd::vhdl_node_name(const String& s) const {
  String text;
  text.reserve(s.size() + 16);
  if (link == -1) text += "not ";
  text += s;
  text += '(';
  text += std::to_string(top_node ? top_node->global_id : 0);
  text += ')';
  return text;
}

std::ostream& operator<<(std::ostream& out, const bdd& f) {
  out << "adr manager= " << static_cast<const void*>(f.manager) << ", link type =" << f.link
      << ", adr node= " << static_cast<const void*>(f.top_node) << ", ";
  if (f.top_node) out << "node signature: " << f.top_node->signature();
  return out;
}

// ---------------------------------------------------------------------------
// Nodes

int64_t bdd_node_signature(int32_t var_id, int32_t else_link, const bdd_node* t,
                           const bdd_node* e) {
  if (var_id == -1 || var_id == -3) return var_id;
  if (!t || t->global_id < 0) {
    std::cerr << "ERROR in bdd_node_signature(): then node have a bad global id!\n";
    std::exit(1);
  }
  if (!e || e->global_id < 0) {
    std::cerr << "ERROR in bdd_node_signature(): else node have a bad global id!\n";
    std::exit(1);
  }
  uint64_t s = (static_cast<uint64_t>(static_cast<uint32_t>(var_id)) << 41) |
               (static_cast<uint64_t>(t->global_id) << 21) |
               (static_cast<uint64_t>(e->global_id) << 1) | (else_link == 1 ? 1u : 0u);
  return static_cast<int64_t>(s);
}

bdd_node::bdd_node()
    : then_node(nullptr), else_node(nullptr), var_id(-3), else_link(1), ref_count(0),
      global_id(0) {}

// A node made in m's pool (the constant node), entered in m's table when
// it is a decision node.
bdd_node::bdd_node(bddpp_manager* m, int32_t gid, int32_t vid, int32_t refs, int32_t elink,
                   bdd_node* t, bdd_node* e)
    : then_node(t), else_node(e), var_id(vid), else_link(elink), ref_count(refs), global_id(gid) {
  if (vid < 0) return;  // the constant node: signature -1, not in the table
  bdd_node_signature(vid, elink, t, e);  // checks the children's global ids
  if (m) m->Map_integrate(this);
}

// A node of a pool gives its support back and leaves its side entries as
// those of a new node, for the next node made in its place.
bdd_node::~bdd_node() {
  if (bdd_node_block::Loose(this)) {
    bdd_loose_forget(this);
    return;
  }
  if (var_id < 0) return;
  if (then_node) --then_node->ref_count;
  if (else_node) --else_node->ref_count;
  bdd_node_block* block = bdd_node_block::Of(this);
  uint32_t number = bdd_support_number(this);
  if (number != bdd_support_ref::unknown) {
    bdd_support_table::Shared().Release(number);
    --block->manager->known_supports;
  }
  block->Clear_place(bdd_node_block::Place(this));
}

void bdd_node::Lustre_writing_node_used(int* used, bdd_node* unused) {
  if (mark()) return;
  used[global_id] = 1;
  if (var_id != -1) {
    if (then_node) then_node->Lustre_writing_node_used(used, unused);
    if (else_node) else_node->Lustre_writing_node_used(used, unused);
  }
  set_mark(1);
}

// ---------------------------------------------------------------------------
// Creation names

// Mixes the name eight bytes at a time; names are short, so this inline
// loop costs far less than a library call.
uint32_t bdd_name_map::Hash(const String& name) {
  const char* p = name.data();
  size_t n = name.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  uint64_t tail = 0;
  if (n >= 4) {  // two words that overlap cover the 4 to 7 bytes left
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    tail = (static_cast<uint64_t>(first) << 32) | last;
  } else if (n > 0) {  // first, middle and last byte cover 1 to 3 bytes
    tail = (static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16) |
           (static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
           static_cast<unsigned char>(p[n - 1]);
  }
  h = (h ^ tail) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// True when the name of that id is name.
bool bdd_name_map::Is_name(uint32_t id, const String& name) const {
  size_t begin = id == 0 ? 0 : ends_[id - 1];
  return ends_[id] - begin == name.size() &&
         (name.empty() || std::memcmp(text_.data() + begin, name.data(), name.size()) == 0);
}

int32_t bdd_name_map::find(const String& name) const {
  uint32_t h = Hash(name);
  size_t mask = slots_.size() - 1;
  for (size_t i = h & mask; slots_[i].id_plus_one; i = (i + 1) & mask)
    if (slots_[i].hash == h && Is_name(slots_[i].id_plus_one - 1, name))
      return static_cast<int32_t>(slots_[i].id_plus_one - 1);
  return -1;
}

std::pair<int32_t, bool> bdd_name_map::try_emplace(const String& name, int32_t id) {
  uint32_t h = Hash(name);
  size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  for (; slots_[i].id_plus_one; i = (i + 1) & mask)
    if (slots_[i].hash == h && Is_name(slots_[i].id_plus_one - 1, name))
      return {static_cast<int32_t>(slots_[i].id_plus_one - 1), false};
  if (static_cast<size_t>(id) != ends_.size()) return {-1, false};  // ids come in order
  text_.insert(text_.end(), name.begin(), name.end());
  ends_.push_back(text_.size());
  slots_[i] = Slot{h, static_cast<uint32_t>(id) + 1};
  if (4 * ends_.size() > 3 * slots_.size()) Grow();
  return {id, true};
}

// Places every name again in four times the slots while they are few (fewer
// rounds, and shorter searches in the meantime), then in twice the slots.
void bdd_name_map::Grow() {
  size_t factor = slots_.size() < (size_t(1) << 16) ? 4 : 2;
  Place_in(slots_.size() * factor);
  ends_.reserve(slots_.size() / 4 * 3 + 1);  // every id until the next growth
}

// The slots grow as try_emplace would grow them after entering the name,
// only before it.
void bdd_name_map::Make_room(const String& name) {
  if (text_.capacity() - text_.size() < name.size())
    text_.reserve(std::max(text_.size() + name.size(), 2 * text_.capacity()));
  if (ends_.capacity() == ends_.size()) ends_.reserve(std::max<size_t>(16, 2 * ends_.capacity()));
  if (4 * (ends_.size() + 1) > 3 * slots_.size()) Grow();
}

void bdd_name_map::Reserve(size_t count, size_t text_bytes) {
  size_t slot_count = slots_.size();
  while (4 * count > 3 * slot_count) slot_count *= 2;
  if (slot_count > slots_.size()) Place_in(slot_count);
  if (ends_.capacity() < count) ends_.reserve(count);
  if (text_.capacity() < text_bytes) text_.reserve(text_bytes);
}

// Places every name again in slot_count slots (a power of two).
void bdd_name_map::Place_in(size_t slot_count) {
  std::vector<Slot> old;
  old.reserve(slot_count);
  bdd_map_now(old.data(), slot_count * sizeof(Slot));
  old.assign(slot_count, Slot{0, 0});
  old.swap(slots_);
  size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (!s.id_plus_one) continue;
    size_t i = s.hash & mask;
    while (slots_[i].id_plus_one) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

// ---------------------------------------------------------------------------
// Variable order

bdd_variable_order::bdd_variable_order() { Lay_out({}, kFirstShift); }

// The new tables are made before anything changes: a layout that fails
// leaves the order as it was.
void bdd_variable_order::Lay_out(const std::vector<int32_t>& in_order, int32_t new_shift) {
  const size_t b = size_t(1) << new_shift;
  const size_t ranks = (in_order.size() + b - 1) / b;
  std::vector<chunk> new_chunks;
  std::vector<int32_t> new_rank_chunk;
  new_chunks.reserve(ranks);
  new_rank_chunk.reserve(ranks);
  for (size_t r = 0; r < ranks; ++r) {
    new_chunks.push_back({static_cast<int32_t>(r * b), 0});
    new_rank_chunk.push_back(static_cast<int32_t>(r));
  }
  std::vector<int32_t> new_ids(ranks * b, 0);
  chunks.swap(new_chunks);
  rank_chunk.swap(new_rank_chunk);
  ids.swap(new_ids);
  shift = new_shift;
  mask = (uint32_t(1) << shift) - 1;
  lead = 0;
  count = static_cast<int32_t>(in_order.size());
  for (size_t i = 0; i < in_order.size(); ++i) Put(static_cast<uint32_t>(i), in_order[i]);
}

// Room in v for `more` elements beyond its own, the capacity doubling at
// least, so that the insertions that follow ask for no memory.
template <class T>
static void Room_for(std::vector<T>& v, size_t more) {
  if (v.capacity() - v.size() < more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
}

// A chunk is added once the three tables have room for it: a request that
// fails leaves the order as it was.
void bdd_variable_order::Add_chunk_back() {
  Room_for(chunks, 1);
  Room_for(rank_chunk, 1);
  Room_for(ids, size_t(1) << shift);
  const int32_t pc = static_cast<int32_t>(chunks.size());
  chunks.push_back({static_cast<int32_t>(rank_chunk.size()) << shift, 0});
  ids.resize(ids.size() + (size_t(1) << shift), 0);
  rank_chunk.push_back(pc);
}

void bdd_variable_order::Add_chunk_front() {
  Room_for(chunks, 1);
  Room_for(rank_chunk, 1);
  Room_for(ids, size_t(1) << shift);
  const int32_t pc = static_cast<int32_t>(chunks.size());
  for (chunk& c : chunks) c.start += int32_t(1) << shift;
  chunks.push_back({0, 0});
  ids.resize(ids.size() + (size_t(1) << shift), 0);
  rank_chunk.insert(rank_chunk.begin(), pc);
  lead += int32_t(1) << shift;
}

void bdd_variable_order::Insert(int32_t index, int32_t id) {
  if (static_cast<size_t>(id) >= slot_of.size()) slot_of.resize(static_cast<size_t>(id) + 1, 0);
  // the plain array grown before anything changes, so that a failed
  // allocation leaves the order as it was
  if (!flat_dropped && count < kFlatLimit && static_cast<size_t>(id) >= flat.size())
    flat.resize(static_cast<size_t>(id) + 1, 0);
  // B near the square root of the count: both the chunks on the way and the
  // ids of one chunk stay about that many
  const int64_t b = int64_t(1) << shift;
  if (int64_t(count) + 1 > 2 * b * b && shift < kLastShift) {
    std::vector<int32_t> in_order(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) in_order[static_cast<size_t>(i)] = Id_at(static_cast<size_t>(i));
    Lay_out(in_order, shift + 1);
  }
  if (index >= count - index)
    Insert_back(index, id);
  else
    Insert_front(index, id);
  ++count;
  if (count > kFlatLimit) {
    std::vector<int32_t>().swap(flat);
    flat_dropped = true;
  } else if (!flat_dropped) {
    for (int32_t i = index + 1; i < count; ++i) ++flat[static_cast<size_t>(Id_at(static_cast<size_t>(i)))];
    flat[static_cast<size_t>(id)] = index;
  }
}

// The places from the new variable's to the last one move one place down.
void bdd_variable_order::Insert_back(int32_t index, int32_t id) {
  const int32_t end = lead + count;  // the first free place
  if (static_cast<size_t>(end >> shift) >= rank_chunk.size()) Add_chunk_back();
  const int32_t place = lead + index;
  const int32_t first = place >> shift, last = end >> shift;
  for (int32_t r = last; r > first; --r) {
    // the ring turns: its last slot, free, becomes offset 0, which takes
    // the last id of the chunk before
    chunk& c = chunks[static_cast<size_t>(rank_chunk[static_cast<size_t>(r)])];
    c.head = (c.head - 1) & mask;
    Put(Slot(r, 0), ids[Slot(r - 1, mask)]);
  }
  const uint32_t at = static_cast<uint32_t>(place) & mask;
  for (uint32_t o = first == last ? static_cast<uint32_t>(end) & mask : mask; o > at; --o)
    Put(Slot(first, o), ids[Slot(first, o - 1)]);
  Put(Slot(first, at), id);
}

// The places from the first one to the new variable's move one place up,
// into the lead.
void bdd_variable_order::Insert_front(int32_t index, int32_t id) {
  if (lead == 0) Add_chunk_front();
  const int32_t place = lead - 1 + index;
  const int32_t last = place >> shift;
  for (int32_t r = 0; r < last; ++r) {
    // the ring turns: its offset 0, free, becomes the last slot, which
    // takes the first id of the chunk after
    chunk& c = chunks[static_cast<size_t>(rank_chunk[static_cast<size_t>(r)])];
    c.head = (c.head + 1) & mask;
    Put(Slot(r, mask), ids[Slot(r + 1, 0)]);
  }
  const uint32_t at = static_cast<uint32_t>(place) & mask;
  for (uint32_t o = last == 0 ? static_cast<uint32_t>(lead - 1) : 0; o < at; ++o)
    Put(Slot(last, o), ids[Slot(last, o + 1)]);
  Put(Slot(last, at), id);
  --lead;
}

// ---------------------------------------------------------------------------
// Manager

// The tables are made in the body, their pointers null until then: a
// construction that fails frees what it had made (the vectors free
// themselves) and leaves no block numbered.
bddpp_manager::bddpp_manager()
    : nb_vars(0), capacity(16), next_global_id(2), var_nodes(16, nullptr), assoc_nodes(16, nullptr),
      unique_table(nullptr), gc_count(0), constant_node(nullptr), pool(nullptr), computed(nullptr),
      covers(nullptr), walk_stamp(0), caches_on(true), known_supports(0), var_nodes_in_slots(false),
      assoc_links(16, 1), assoc_held(16, 0), work(nullptr) {
  try {
    Make_tables();
    names.reserve(16);
    id_to_index.slot_of.assign(16, 0);
    index_to_id.order = &id_to_index;
  } catch (...) {
    Free_tables();
    throw;
  }
}

bddpp_manager::bddpp_manager(const bddpp_manager* source)
    : nb_vars(source->nb_vars), capacity(source->capacity), next_global_id(2), names(source->names),
      var_nodes(source->capacity, nullptr), assoc_nodes(source->capacity, nullptr),
      unique_table(nullptr), name_to_id(source->name_to_id), gc_count(0), constant_node(nullptr),
      pool(nullptr), computed(nullptr), covers(nullptr), walk_stamp(0),
      caches_on(source->caches_on), known_supports(0), var_nodes_in_slots(false),
      assoc_links(source->capacity, 1), assoc_held(source->capacity, 0), work(nullptr) {
  try {
    Make_tables();
    id_to_index = source->id_to_index;
    id_to_index.slot_of.resize(static_cast<size_t>(capacity), 0);
    index_to_id.order = &id_to_index;
    for (int32_t i = 0; i < nb_vars; ++i) {
      bdd_node* n = new (pool->Allocate())
          bdd_node(bdd_node::Unentered{}, Take_global_id(), i, -1, constant_node, constant_node);
      unique_table->Count_outside(1);
      var_nodes[i] = n;
      assoc_nodes[i] = n;
    }
  } catch (...) {
    Free_tables();
    throw;
  }
}

// The tables, the scratch and the constant node of a new manager.
void bddpp_manager::Make_tables() {
  unique_table = new bdd_unique_table;
  pool = new bdd_node_pool(this);
  computed = new bdd_computed_table;
  covers = new bdd_cover_memo;
  memo_storage = new bdd_memo_storage;
  work = new bdd_work_context;
  constant_node = new (pool->Allocate()) bdd_node(this, 1, -1, 1, 1, nullptr, nullptr);
}

// Frees the tables made so far (the nodes go with the pool).
void bddpp_manager::Free_tables() {
  delete work;
  delete memo_storage;
  delete covers;
  delete computed;
  delete unique_table;
  delete pool;
}

// Every node goes with the pool at once; no reference count is touched.
// The nodes give their shared supports back: the table of supports is
// reached only when a node knows one, so that it exists already (its
// first use makes it) and a destruction asks for no memory.
bddpp_manager::~bddpp_manager() {
  if (known_supports > 0) {
    bdd_support_table& supports = bdd_support_table::Shared();
    For_each_listed_node([&](bdd_node* n) {
      uint32_t number = bdd_support_number(n);
      if (number != bdd_support_ref::unknown) supports.Release(number);
    });
  }
  Free_tables();
}

void bddpp_manager::No_global_id_left() {
  std::cerr << "FATAL ERROR: bddpp_manager: no global id left for a new node\n";
  std::exit(1);
}

void bddpp_manager::Set_caches(bool on) {
  caches_on = on;
  computed->Clear();
  covers->Clear();
}

// Makes room for exactly size entries in v (the tables double, so moves
// stay few). Room reserved beyond them would not cost nothing: the heap
// lies on huge pages, where a page is resident whole from its first byte
// written, and everything allocated after such a block lies above it.
template <class T>
static void Grow_to(std::vector<T>& v, size_t size, const T& fill) {
  if (v.capacity() < size) v.reserve(size);
  bdd_map_now(v.data() + v.size(), (size - v.size()) * sizeof(T));
  v.resize(size, fill);
}

// Doubles the per-variable tables. The names are only reserved: they are
// appended one by one as the variables come, so none is made empty first.
// The capacity is counted once every table has its room.
void bddpp_manager::Grow_tables() { Size_tables(2 * capacity); }

void bddpp_manager::Reserve_variables(int32_t count, size_t name_bytes) {
  name_to_id.Reserve(static_cast<size_t>(std::max(count, nb_vars)), name_bytes);
  if (count <= capacity) return;
  Size_tables(std::min(count, kMaxVariables));
}

// Makes the per-variable tables `size` entries long, then takes that
// size as the capacity: a table grown before another failed is only
// longer than it needs be.
void bddpp_manager::Size_tables(int32_t new_capacity) {
  size_t size = static_cast<size_t>(new_capacity);
  if (names.capacity() < size) names.reserve(size);
  bdd_map_now(names.data() + names.size(), (size - names.size()) * sizeof(String));
  Grow_to(var_nodes, size, static_cast<bdd_node*>(nullptr));
  Grow_to(id_to_index.slot_of, size, uint32_t(0));
  Grow_to(assoc_nodes, size, static_cast<bdd_node*>(nullptr));
  Grow_to(assoc_links, size, 1);
  Grow_to(assoc_held, size, char(0));
  capacity = new_capacity;
}

// Creates the variable of id nb_vars, named name (a name no variable was
// created with), at order index `index`, and its node. Everything that may
// fail comes first, each step leaving things as they were when it fails
// or undone when a later one does: the name's copy, the room in the name
// map and the unique table, the node's place, the order. What follows
// asks for nothing, so a creation that fails leaves no trace and the next
// one takes the same id.
bdd_node* bddpp_manager::Create_var_node(int32_t index, const String& name) {
  const int32_t id = nb_vars;
  if (id >= kMaxVariables) {
    std::cerr << "ERROR in bddpp_manager: more than " << kMaxVariables << " variables!\n";
    std::exit(1);
  }
  if (nb_vars >= capacity) Grow_tables();
  names.push_back(name);  // its id is nb_vars: names holds one name per variable
  void* place;
  try {
    name_to_id.Make_room(name);
    if (var_nodes_in_slots) unique_table->Make_room();
    place = pool->Allocate();
    try {
      id_to_index.Insert(index, id);
    } catch (...) {
      pool->Release(place);
      throw;
    }
  } catch (...) {
    names.pop_back();
    throw;
  }
  name_to_id.try_emplace(name, id);
  bdd_node* n = new (place) bdd_node(bdd_node::Unentered{}, Take_global_id(),
                                     id, -1, constant_node, constant_node);
  if (var_nodes_in_slots)
    unique_table->Insert(n);
  else
    unique_table->Count_outside(1);
  var_nodes[id] = n;
  assoc_nodes[id] = n;
  assoc_links[id] = 1;
  assoc_held[id] = 0;
  ++nb_vars;
  return n;
}

// Enters every variable node in the unique table's slots, for good.
void bddpp_manager::Put_var_nodes_in_slots() {
  if (var_nodes_in_slots) return;
  unique_table->Make_room(static_cast<size_t>(nb_vars));  // none is entered twice
  for (int32_t id = 0; id < nb_vars; ++id) unique_table->Insert(var_nodes[id]);
  unique_table->Count_outside(-static_cast<ptrdiff_t>(nb_vars));
  var_nodes_in_slots = true;
}

// Whether n has the key of a variable's own node: two constant children.
static bool Has_variable_key(const bdd_node* n, const bdd_node* constant) {
  return n->then_node == constant && n->else_node == constant;
}

bdd_node* bddpp_manager::New_node_var_last(const String& name) {
  const int32_t known = name_to_id.find(name);
  if (known >= 0) return var_nodes[known];
  return Create_var_node(nb_vars, name);
}

bdd bddpp_manager::New_var_last(const String& name) {
  return bdd(this, 1, New_node_var_last(name));
}

bdd_node* bddpp_manager::New_node_var_before(int32_t index, const String& name) {
  if (index < 0 || index >= nb_vars) {
    std::cerr << "Error in new_node_var_before(): abnormal index ...\n";
    return nullptr;
  }
  const int32_t known = name_to_id.find(name);
  if (known >= 0) return var_nodes[known];
  // The computed table stays: its entries key on nodes, and a new variable
  // changes neither the function of a node nor the relative order of the
  // variables it reads, so every result it holds is still the one that a
  // new computation would find (those nodes are all still there).
  return Create_var_node(index, name);
}

bdd bddpp_manager::New_var_before(int32_t index, const String& name) {
  return bdd(this, 1, New_node_var_before(index, name));
}

// Order index of x's top variable for the variable creators: -1 for a
// constant, -3 for a handle without node.
static int32_t Creation_index(const bddpp_manager* m, const bdd& x) {
  const bdd_node* n = x.node();
  if (!n) return -3;
  if (n->var_id == -1) return -1;
  if (n->var_id < 0 || n->var_id >= m->nb_vars) return -3;
  return m->id_to_index[n->var_id];
}

bdd bddpp_manager::New_var_before(const bdd& x, const String& name) {
  return New_var_before(Creation_index(this, x), name);
}

bdd_node* bddpp_manager::New_node_var_after(int32_t index, const String& name) {
  if (nb_vars == index + 1) return New_node_var_last(name);
  if (index < nb_vars) return New_node_var_before(index + 1, name);
  std::cerr << "Error in new_node_var_after(): abnormal id ...\n";
  return nullptr;
}

bdd bddpp_manager::New_var_after(int32_t index, const String& name) {
  return bdd(this, 1, New_node_var_after(index, name));
}

bdd bddpp_manager::New_var_after(const bdd& x, const String& name) {
  return New_var_after(Creation_index(this, x), name);
}

bdd_node* bddpp_manager::Find_or_create_bdd_node(int32_t index, int32_t a, int32_t b,
                                                 bdd_node* t, bdd_node* e, int32_t& p) {
  p *= a;
  if (index == -1) return constant_node;
  if (index < -1) return nullptr;
  int32_t r = a * b;
  if (t == constant_node && e == constant_node)
    return r == 1 ? constant_node : var_nodes[index_to_id[index]];
  int32_t it = t->var_id < 0 ? -1 : id_to_index[t->var_id];
  int32_t ie = e->var_id < 0 ? -1 : id_to_index[e->var_id];
  if ((it >= 0 && index >= it) || (ie >= 0 && index >= ie)) {
    std::cerr << "FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node():\n"
              << "  index " << index << " is not less than ";
    if (it >= 0 && index >= it)
      std::cerr << " its then node index (" << it << ")";
    else
      std::cerr << " its else node index (" << ie << ")";
    std::cerr << "\n";
    std::exit(1);
  }
  return Make_node(index_to_id[index], r, t, e);
}

#ifdef WITH_TEST_SWITCHES
// The countdown of bdd_refuse_node: the manager it watches and the nodes
// it lets that manager make before the refused one (0: none refused).
static thread_local const bddpp_manager* refusing_manager = nullptr;
static thread_local int64_t nodes_before_refusal = 0;
// Whether a countdown was ever set, on any thread: until one is, making a
// node reads this flag alone.
static std::atomic<bool> node_refusals_set{false};

void bdd_refuse_node(bddpp_manager& m, int64_t count) {
  refusing_manager = &m;
  nodes_before_refusal = count;
  if (count != 0) node_refusals_set.store(true, std::memory_order_relaxed);
}

// Throws std::bad_alloc when m is to be refused the node it is making.
[[gnu::noinline]] static void Node_refusal_point(const bddpp_manager* m) {
  if (nodes_before_refusal > 0 && m == refusing_manager && --nodes_before_refusal == 0)
    throw std::bad_alloc();
}
#endif

void bddpp_manager::Node_limit_for_function(int64_t kept) {
  Set_node_limit(kept > 0 ? static_cast<int64_t>(unique_table->Size()) + kept : 0);
}

// The dead nodes are those that a collection would free: no handle and no
// parent, or parents that are all dead (the constant and the variables'
// own nodes stay). The nodes that the operation under way has made are
// not among them, nor the nodes below them: those it has not yet given a
// parent are few, on the way down, but hold the part of its result built
// so far, which counts against the limit as it is made (a conjunction's
// nodes are all in its result).
void bddpp_manager::Count_live_nodes() {
  const int64_t size = static_cast<int64_t>(unique_table->Size());
  std::unordered_map<const bdd_node*, int32_t> lost;  // references from dead parents
  std::vector<const bdd_node*> dying;
  int64_t dead = 0;
  auto may_die = [this](const bdd_node* n) { return n->var_id >= 0 && var_nodes[n->var_id] != n; };
  // A node's children are older than it: a dead node's are never the
  // operation's own.
  const int32_t held_from = operations_under_way > 0 ? operation_first_id : INT32_MAX;
  pool->For_each([&](bdd_node* first) {
    if (first->ref_count > 0 || !may_die(first) || first->global_id >= held_from) return;
    ++dead;
    dying.push_back(first);
    while (!dying.empty()) {
      const bdd_node* n = dying.back();
      dying.pop_back();
      for (const bdd_node* c : {static_cast<const bdd_node*>(n->then_node),
                                static_cast<const bdd_node*>(n->else_node)}) {
        if (!c || c->ref_count <= 0 || !may_die(c)) continue;  // dead already, or stays
        if (++lost[c] != c->ref_count) continue;
        ++dead;
        dying.push_back(c);
      }
    }
  });
  const int64_t live = size - dead;
  if (live > node_limit) throw bdd_node_limit_reached(live);
  node_count_at = size + std::max(node_limit - live, size / 4);
}

void bddpp_manager::Map_integrate(bdd_node* n) {
  pool_in_table = false;
  covers->Clear();  // the node may take another's place
  if (!unique_table) return;
  if (Has_variable_key(n, constant_node)) Put_var_nodes_in_slots();
  unique_table->Insert(n);
}

void bddpp_manager::Map_suppress(bdd_node* n) {
  if (!unique_table) {
    std::cerr << "warning! map does not exist !!!\n";
    return;
  }
  pool_in_table = false;
  covers->Clear();
  if (Has_variable_key(n, constant_node)) Put_var_nodes_in_slots();
  unique_table->Remove(n);
}

bdd_node* bddpp_manager::Make_missed_node(int32_t var_id, int32_t else_link, bdd_node* t,
                                          bdd_node* e) {
#ifdef WITH_TEST_SWITCHES
  if (__builtin_expect(node_refusals_set.load(std::memory_order_relaxed), 0))
    Node_refusal_point(this);
#endif
  // Memory is asked for before anything changes: a request that fails
  // leaves every table and count as it was. The node is whole, its
  // children counting it, when it is entered.
  if (unique_table->Wants_room()) Grow_unique_table();
  void* place = pool->Allocate();
  bdd_node* n = new (place) bdd_node(bdd_node::Unentered{}, Take_global_id(), var_id, else_link, t, e);
  ++t->ref_count;
  ++e->ref_count;
  unique_table->Insert_missed(n);
  if (node_limit > 0 && static_cast<int64_t>(unique_table->Size()) > node_count_at)
    Count_live_nodes();
  return n;
}

// Room in the unique table for one node more. While its entries hold the
// pool's decision nodes, the variable nodes kept out of them aside, a small
// table is placed anew from the pool.
void bddpp_manager::Grow_unique_table() {
  if (!pool_in_table) {
    unique_table->Make_room();
    return;
  }
  unique_table->Make_room_from([this](auto put) {
    pool->For_each([&](bdd_node* n) {
      if (n->var_id >= 0 && (var_nodes_in_slots || var_nodes[n->var_id] != n)) put(n);
    });
  });
}

// Frees every node that no handle or parent refers to, variable nodes and
// the constant node excepted, until nothing more can go. The pool is swept
// in address order; the unique table is rebuilt once with the survivors and
// the free list sorted, so that the nodes made next lie side by side.
// A collection never fails half way. The memory it may need (the operation
// cache's room for the nodes it will keep) is asked for before anything
// changes, so that a refusal throws std::bad_alloc with the manager as it
// was; from there on nothing is asked for that cannot be done without: the
// doomed nodes wait on a stack laid through the nodes themselves, and a
// unique table that cannot have the bucket array of its new size keeps the
// one it has.
void bddpp_manager::Bdd_gc() {
  computed->Make_room(unique_table->Size());
  // A doomed node's reference count is set far below any count a live node
  // can reach, and stays there as its parents let go of it.
  constexpr int32_t kDoomed = INT32_MIN / 2, kDoomedBelow = INT32_MIN / 4;
  auto collectable = [this](const bdd_node* n) {
    return n->var_id >= 0 && n->ref_count <= 0 && n->ref_count > kDoomedBelow &&
           var_nodes[n->var_id] != n;
  };
  // A doomed node lets go of its children at once: they may follow it. The
  // nodes doomed on the way wait on a stack, so that only the chains that
  // die together are ever listed, not every doomed node. The stack runs
  // through the doomed nodes' global ids, which nothing reads again: each
  // holds the link of the node doomed before it (0: none).
  size_t doomed = 0;
  auto doom = [&](bdd_node* first) {
    first->ref_count = kDoomed;
    first->global_id = 0;
    ++doomed;
    bdd_node* waiting = first;
    while (waiting) {
      bdd_node* n = waiting;
      const uint32_t below = static_cast<uint32_t>(n->global_id);
      waiting = below ? bdd_node_block::Node(below) : nullptr;
      for (bdd_node_ref* child : {&n->then_node, &n->else_node}) {
        bdd_node* c = *child;
        *child = bdd_node_ref();  // its destructor must not count it again
        if (!c) continue;
        --c->ref_count;
        if (collectable(c)) {
          c->ref_count = kDoomed;
          ++doomed;
          c->global_id = waiting ? static_cast<int32_t>(bdd_node_block::Link(waiting)) : 0;
          waiting = c;
        }
      }
    }
  };
  size_t decision_nodes = 0;  // nodes of the pool, the constant node excepted
  pool->For_each([&](bdd_node* n) {
    if (n->var_id >= 0) ++decision_nodes;
    if (collectable(n)) doom(n);
  });
  auto is_doomed = [](const bdd_node* n) { return n->ref_count <= kDoomedBelow; };
  // A printed cover names its node: it goes with it. While collections run
  // as the work goes (the manager's own or at the caller's points, see
  // Set_collection_threshold) the covers of the nodes that stay are kept,
  // so that each target does not work them out again; otherwise the memo
  // starts again, as working a cover out again then makes its nodes again.
  const bool as_work_goes = collection_threshold > 0 || in_own_collection;
  if (as_work_goes)
    covers->Keep_if([&](const bdd_node* n) { return !is_doomed(n); });
  else
    covers->Clear();
  if (walk_memo) walk_memo->Forget_results_if(is_doomed);
  if (doomed == 0) {
    // nothing to free
  } else if (decision_nodes == unique_table->Size()) {
    // The table holds every node of the pool: it is filled again with the
    // survivors as the sweep meets them, no node read out of order. The
    // variable nodes kept out of the slots join them here for good, at the
    // cost of a few more entries in a table placed anew anyway.
    // While collections run as the work goes, the table is sized for the
    // nodes made before the next one too, not grown again step by step.
    const size_t kept = decision_nodes - doomed;
    const int64_t step = own_collections ? collection_floor : collection_threshold;
    const size_t room = own_collections ? kept / kOwnRoomShare : kept;
    const size_t coming = as_work_goes ? std::max(room, static_cast<size_t>(step)) : 0;
    unique_table->Restart(kept + coming);
    {
      bdd_unique_table::Refill refill(*unique_table);
      pool->Free_where(is_doomed, [&refill](bdd_node* n) {
        if (n->var_id >= 0) refill.Put(n);
      });
    }
    if (!var_nodes_in_slots) {
      unique_table->Count_outside(-static_cast<ptrdiff_t>(nb_vars));
      var_nodes_in_slots = true;
    }
    pool_in_table = true;
  } else {
    // Some node was taken out of the table by hand: keep the table's own
    // choice of nodes.
    unique_table->Keep_if([&](const bdd_node* n) { return !is_doomed(n); });
    pool->Free_where(is_doomed, [](bdd_node*) {});
  }
  computed->Reset(unique_table->Size());  // empty: it named freed nodes (its room is made)
  ++gc_count;
  if (own_collections) {  // the count of the nodes made starts again
    made_at_collection = next_global_id;
    kept_at_collection = static_cast<int64_t>(unique_table->Size());
  }
}

void bddpp_manager::Set_collection_threshold(int64_t nodes) {
  own_collections = false;
  collection_threshold = nodes;
  made_at_collection = next_global_id;
  kept_at_collection = 0;
}

void bddpp_manager::Collect_now() {
  {
    bdd_restore<bool> own(in_own_collection, own_collections);
    Bdd_gc();
  }
  made_at_collection = next_global_id;
  kept_at_collection = static_cast<int64_t>(unique_table->Size());
}

void bddpp_manager::Collect_in_walk(bdd_rebuild_memo& memo) {
  bdd_restore<bdd_rebuild_memo*> in_walk(walk_memo, &memo);
  Collect_now();
}

// A stamp that no node carries yet.
uint32_t bddpp_manager::New_walk_stamp() {
  if (++walk_stamp == 0) {
    pool->Clear_walk_stamps();  // the constant node's too
    walk_stamp = 1;
  }
  return walk_stamp;
}

// ---------------------------------------------------------------------------
// Names

String bddpp_manager::Name_var_by_id(int32_t id) const {
  if (id < 0 || id >= nb_vars) return "?";
  return names[id];
}

String bddpp_manager::Name_var_by_index(int32_t index) const {
  if (index < 0 || index >= nb_vars) return "?";
  return names[index_to_id[index]];
}

String bddpp_manager::Name_var_by_bdd(const bdd& f) {
  int32_t id = Bdd_if_id(f);
  if (f.top_node && f.top_node->var_id == -1) return f.link == 1 ? "1" : "0";
  if (id >= 0 && id < nb_vars) return names[id];
  std::cerr << "error in bddpp_manager::Name_var_by_bdd()\n"
            << "bdd defined by: " << f << ", is not correct ...\n"
            << "(typebdd = " << id << ")\n";
  std::exit(1);
}

int32_t bddpp_manager::Id_var_by_name(const String& name) const {
  return name_to_id.find(name);
}

int32_t bddpp_manager::Index_var_by_name(const String& name) const {
  int32_t id = Id_var_by_name(name);
  return id < 0 ? -1 : id_to_index[id];
}

bdd bddpp_manager::Bdd_var_by_name(const String& name) {
  int32_t id = Id_var_by_name(name);
  return id < 0 ? Bdd_zero() : bdd(this, 1, var_nodes[id]);
}
