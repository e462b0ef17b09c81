// Bddexpression.cpp: one equation: construction, copies, comparison,
// dependences, replacement of the right member and the debug texts.
#include "Bddexpression.h"

#include <iostream>
#include <sstream>

// ---------------------------------------------------------------------------
// Construction

Bddexpression::Bddexpression()
    : wood(nullptr), abstraction(1), W(1), EarlyDate(0), UserType(0) {}

Bddexpression::Bddexpression(Bddexpressionwood* F)
    : wood(F), abstraction(1), W(1), EarlyDate(0), UserType(0) {}

// Variable, right member, dependences, registration, then the late date.
void Bddexpression::Attach_ordinary(const bdd& var, const bdd& exp, int32_t late) {
  // The flag is cleared before the reads are built, because internal_build_dependances does
  // nothing while abstraction is set.
  abstraction = 0;
  BddVar = var;
  BddExp = exp;
  build_normal_dependances();
  wood->learn_expression(this);
  // The late date is stored last: Store_late_date needs the variable's index to lie below
  // nb_bdd_vars, and build_normal_dependances has just run update_bdd_vars.
  Store_late_date(late);
}

// The late date at the variable's index, when it lies in the tables.
void Bddexpression::Store_late_date(int32_t late) {
  // A detached equation, or one with no variable handle, keeps no late date; the value is dropped
  // without a message.
  if (!wood || !BddVar.manager || !BddVar.top_node) return;
  int32_t i = wood->manager->Index_var_by_bdd(BddVar);
  // An index outside the tables is ignored too. For example, -1, or 12 when nb_bdd_vars is 10,
  // leaves LateDate unchanged.
  if (i >= 0 && i < wood->nb_bdd_vars) wood->LateDate[i] = late;
}

Bddexpression::Bddexpression(const String& n, Bddexpressionwood* F, const bdd& var,
                             const bdd& exp, int32_t early, int32_t late)
    : wood(F), name(n), abstraction(1), W(1), EarlyDate(early), UserType(0) {
  // With a null F, the equation stays abstract (abstraction 1), with empty handles and no reads,
  // and `var`, `exp` and `late` are all discarded.
  if (wood) Attach_ordinary(var, exp, late);
}

Bddexpression::Bddexpression(const String& n, Bddexpressionwood* F, const bdd& var,
                             const bdd& exp, int32_t early, int32_t late, int user_type)
    : wood(F), name(n), abstraction(1), W(1), EarlyDate(early), UserType(user_type) {
  if (wood) Attach_ordinary(var, exp, late);
}

Bddexpression::Bddexpression(Bddexpressionwood* F, const bdd& var, const bdd& exp,
                             int32_t early, int32_t late)
    : wood(F), abstraction(1), W(1), EarlyDate(early), UserType(0) {
  if (wood) {
    // The equation takes the manager's name for its variable, so the forest must be known before
    // the name is set.
    name = wood->manager->Name_var_by_bdd(var);
    Attach_ordinary(var, exp, late);
  }
}

Bddexpression::Bddexpression(const String& n, Bddexpressionwood* F, const bdd& var,
                             const bdd& exp, const String& exp_def, int32_t early,
                             int32_t late, int user_type)
    : wood(F), name(n), abstraction(1), ExpDef(exp_def), W(1), EarlyDate(early),
      UserType(user_type) {
  if (!wood) return;
  // An empty definition name makes an ordinary equation. Otherwise `exp` is ignored, abstraction
  // stays 1 and the equation reads nothing.
  if (exp_def.empty()) {
    Attach_ordinary(var, exp, late);
    return;
  }
  BddVar = var;
  // Abstract registration with no readers given; BddExp stays empty.
  wood->learn_abstract_expression(this, nullptr);
  Store_late_date(late);
}

Bddexpression::Bddexpression(int32_t id, Bddexpressionwood* F, std::set<int32_t>* readers,
                             std::set<int32_t>* reads, int32_t early, int32_t late)
    : wood(F), abstraction(1), W(1), EarlyDate(early), UserType(0) {
  // The reads are copied before the forest check, so a detached abstract equation still keeps
  // them.
  if (reads) dependances = *reads;
  if (!wood) return;
  // `id` is a creation id, which the manager turns into the variable's handle; name and
  // registration follow from that handle.
  BddVar = wood->manager->Bdd_var_by_id(id);
  name = wood->manager->Name_var_by_bdd(BddVar);
  wood->learn_abstract_expression(this, readers);
  Store_late_date(late);
}

Bddexpression::Bddexpression(int32_t id, Bddexpressionwood* F, std::set<int32_t>* readers,
                             std::set<int32_t>* reads, const String& exp_def, int32_t early,
                             int32_t late)
    : wood(F), abstraction(1), ExpDef(exp_def), W(1), EarlyDate(early), UserType(0) {
  if (reads) dependances = *reads;
  if (!wood) return;
  BddVar = wood->manager->Bdd_var_by_id(id);
  name = wood->manager->Name_var_by_bdd(BddVar);
  wood->learn_abstract_expression(this, readers);
  Store_late_date(late);
}

Bddexpression::Bddexpression(int32_t id, Bddexpressionwood* F, const std::set<int32_t>& reads,
                             const String& exp_def, int32_t early, int32_t late)
    : wood(F), abstraction(1), ExpDef(exp_def), W(1), dependances(reads), EarlyDate(early),
      UserType(0) {
  if (!wood) return;
  BddVar = wood->manager->Bdd_var_by_id(id);
  name = wood->manager->Name_var_by_bdd(BddVar);
  wood->learn_abstract_expression(this, nullptr);
  Store_late_date(late);
}

// ---------------------------------------------------------------------------
// Copies and assignment

void Bddexpression::Copy_from(const Bddexpression& src) {
  // Copy_from copies every member except wood, abstraction, BddVar and BddExp; each constructor
  // sets those for its own forest.
  name = src.name;
  ExpDef = src.ExpDef;
  W = src.W;
  dependances = src.dependances;
  EarlyDate = src.EarlyDate;
  UserType = src.UserType;
}

// abstraction starts at 1, so a copy whose source has no forest is abstract with empty handles.
Bddexpression::Bddexpression(const Bddexpression& src) : wood(src.wood), abstraction(1) {
  Copy_from(src);
  if (!wood) return;
  abstraction = src.abstraction;
  BddVar = src.BddVar;
  // An abstract source's BddExp is not carried over.
  if (!src.abstraction) BddExp = src.BddExp;
  // For an ordinary copy, the reads from Copy_from are rebuilt from BddExp. For an abstract copy
  // the rebuild returns early, so the copied reads stay.
  build_normal_dependances();
}

Bddexpression::Bddexpression(Bddexpression& src)
    : Bddexpression(static_cast<const Bddexpression&>(src)) {}

// Copies into a forest whose manager holds the same variables in the same
// order: the variable, then the right member, are carried over.
Bddexpression::Bddexpression(Bddexpressionwood* F, const Bddexpression& src)
    : wood(F), abstraction(1) {
  Copy_from(src);
  if (!wood) return;
  abstraction = src.abstraction;
  // The source manager comes from the source's forest, or else from its variable handle. When
  // neither gives one, both handles stay empty.
  bddpp_manager* from = src.wood ? src.wood->manager : src.BddVar.manager;
  if (from) {
    // Bdd_isomorphe rebuilds the handle in the target manager, which must hold the same variables
    // in the same order.
    BddVar = Bdd_isomorphe(wood->manager, from, src.BddVar);
    if (!src.abstraction) BddExp = Bdd_isomorphe(wood->manager, from, src.BddExp);
  }
  build_normal_dependances();
}

Bddexpression::Bddexpression(Bddexpressionwood* source, Bddexpressionwood* target,
                             const Bddexpression& src)
    : wood(target), abstraction(1) {
  Copy_from(src);
  if (!wood) return;
  abstraction = src.abstraction;
  if (source) {
    BddVar = Bdd_isomorphe(wood->manager, source->manager, src.BddVar);
    if (!src.abstraction) BddExp = Bdd_isomorphe(wood->manager, source->manager, src.BddExp);
  }
  build_normal_dependances();
  // Of the copies, only this cross-forest form registers itself, and it does so after its reads
  // are rebuilt.
  wood->learn_expression(this);
}

Bddexpression& Bddexpression::operator=(const Bddexpression& src) {
  // Self-assignment returns at once; the copy below would otherwise clear BddExp for an abstract
  // equation.
  if (this == &src) return *this;
  Copy_from(src);
  abstraction = src.abstraction;
  wood = src.wood;
  if (src.wood) {
    BddVar = src.BddVar;
    // The reads are not rebuilt here: they come from Copy_from, and the copy is not registered in
    // src.wood.
    BddExp = src.abstraction ? bdd() : src.BddExp;
  } else {
    BddVar = bdd();
    BddExp = bdd();
  }
  return *this;
}

Bddexpression& Bddexpression::operator=(Bddexpression& src) {
  return *this = static_cast<const Bddexpression&>(src);
}

bool operator==(const Bddexpression& a, const Bddexpression& b) {
  // The forest, the reads and EarlyDate are left out, so two equations in different forests can
  // compare equal.
  return a.abstraction == b.abstraction && a.BddVar == b.BddVar && a.BddExp == b.BddExp &&
         a.UserType == b.UserType && a.W == b.W && a.name == b.name && a.ExpDef == b.ExpDef;
}

bool operator!=(const Bddexpression& a, const Bddexpression& b) { return !(a == b); }

// ---------------------------------------------------------------------------
// Accessors

void Bddexpression::setExpDef(const String& d) {
  ExpDef = d;
  // An empty name leaves abstraction unchanged; setting a name always makes the equation abstract.
  if (!d.empty()) abstraction = 1;
}

// A handle with no manager or no top node counts as empty.
static bool Empty(const bdd& f) { return !f.manager || !f.top_node; }

String Bddexpression::my_bddname() const {
  if (!wood || Empty(BddVar)) return String();
  return wood->manager->Name_var_by_bdd(BddVar);
}

int32_t Bddexpression::getLateDate() const {
  if (!wood || Empty(BddVar)) return 0;
  int32_t i = wood->manager->Index_var_by_bdd(BddVar);
  // Out-of-range indices and a stored date of 0 both give 0, so a caller cannot tell them apart.
  if (i < 0 || i >= wood->nb_bdd_vars) return 0;
  return wood->LateDate[i];
}

void Bddexpression::setLateDate(int32_t d) {
  if (!wood) {
    std::cerr << "internal error in Bddexpression::setLateDate(): no wood found!\n";
    return;
  }
  Store_late_date(d);
}

// A null F detaches the equation without touching any forest's tables.
void Bddexpression::setBddexpressionwood(Bddexpressionwood* F) {
  Bddexpressionwood* before = wood;
  wood = F;
  if (!F) return;
  try {
    F->learn_expression(this);
  } catch (...) {
    // If learn_expression throws, the old forest pointer is restored before the exception is
    // rethrown.
    wood = before;  // not registered
    throw;
  }
}

// ---------------------------------------------------------------------------
// Dependences

// The order indices that f reads, from the manager's support of f; a
// handle of another manager goes through the manager's query (which warns).
static void Read_indices(bddpp_manager* m, const bdd& f, index_set& reads) {
  // The fast path is taken only when both the handle and its top node belong to m. Any other
  // handle is resolved by the manager's own query.
  if (!(f.manager == m && f.top_node && f.top_node->Manager() == m)) {
    reads = m->set_of_index_depend_on(f);
    return;
  }
  std::vector<int32_t> indices;
  m->Support_ids(f, indices);
  // Support_ids gives creation ids, which are mapped in place to order indices; the result is then
  // no longer sorted.
  for (int32_t& i : indices) i = m->Id_to_index(i);
  reads.assign_unsorted(std::move(indices));
}

void Bddexpression::Read_dependances(bddpp_manager* m, index_set& reads, const bdd* f) const {
  Read_indices(m, f ? *f : BddExp, reads);
}

void Bddexpression::internal_build_dependances() {
  // Nothing happens for an abstract or detached equation, so reads set by hand are kept.
  if (abstraction || !wood) return;
  Read_indices(wood->manager, BddExp, dependances);
}

void Bddexpression::internal_build_dependances(bddpp_manager* m) {
  if (abstraction || !m) return;
  Read_indices(m, BddExp, dependances);
}

void Bddexpression::build_normal_dependances() {
  if (!wood) return;
  // The tables are brought up to the manager's variable count first, so the new reads index into
  // them.
  wood->update_bdd_vars();
  internal_build_dependances();
}

std::set<int32_t> Bddexpression::set_of_index_used_variables() const {
  std::set<int32_t> s(dependances.begin(), dependances.end());
  // The defined variable's own index is added to the reads, unless the equation is detached or has
  // no variable.
  if (wood && !Empty(BddVar)) s.insert(wood->manager->Index_var_by_bdd(BddVar));
  return s;
}

void Bddexpression::add_specific_var_dependance(int32_t d) { dependances.insert(d); }

// ---------------------------------------------------------------------------
// Members of a detached equation

void Bddexpression::setBddVar(bddpp_manager*, const bdd& f) {
  // Only a detached equation takes a handle here; the manager argument is not used.
  if (wood) {
    std::cerr << "In Bddexpression::setBddVar(bddpp_manager *, bdd): \n"
              << "   wood already defined! Aborted  ...\n";
    return;
  }
  BddVar = f;
}

void Bddexpression::setBddExp(bddpp_manager* m, const bdd& f) {
  if (wood) {
    std::cerr << "In Bddexpression::setBddExp(bddpp_manager *, bdd): \n"
              << "   wood already defined! Aborted  ...\n"
              << "   use only Bddexpression::setBddExp(bdd) !!!\n";
    return;
  }
  BddExp = f;
  // The equation becomes ordinary, and its reads are taken in m, since there is no forest to
  // supply a manager.
  abstraction = 0;
  internal_build_dependances(m);
}

// ---------------------------------------------------------------------------
// Right member of an attached equation

enum { Replace = 0, Disjoin = 1, Conjoin = 2 };

// Unlinks the old reads, stores the new member and links the new reads.
// The critical-path walks that follow are run for what they do past the
// depth bound on a cycle (their results are not used); on an acyclic forest
// they cost one visit of the part they reach. The new member, its reads
// and the readers' room are made before anything changes; a walk that
// fails still leaves every read linked.
void Bddexpression::Replace_right_member(int operation, const bdd& f) {
  // The public callers have already checked that wood is not null.
  bddpp_manager* m = wood->manager;
  int32_t a = m->Index_var_by_bdd(BddVar);
  bdd result;
  if (operation == Disjoin) {
    // Disjoin gives f | old member and Conjoin gives f & old member; Replace takes f alone.
    result = m->Bdd_or(f, BddExp);
  } else if (operation == Conjoin) {
    result = m->Bdd_and(f, BddExp);
  } else {
    result = f;
  }
  index_set reads;
  wood->update_bdd_vars();
  Read_indices(m, result, reads);
  for (int32_t d : reads)
    if (d >= 0 && d < wood->nb_bdd_vars) wood->users[d].make_room_for(a);
  // A copy of the new reads is kept because the swap below moves them into dependances, and the
  // linking loop must walk them afterwards.
  index_set linked(reads);
  // The old reads are unlinked before the swap, while dependances still holds them.
  for (int32_t d : dependances)
    if (d >= 0 && d < wood->nb_bdd_vars) wood->users[d].erase(a);
  BddExp = result;
  abstraction = 0;
  dependances.swap(reads);
  // `next` records how far the linking has got, so the handler knows which reads remain.
  index_set::const_iterator next = linked.begin();  // the first read not linked yet
  try {
    // One walk down from the index a, then one walk up after each read is linked.
    wood->down_critical_path(a, 0, 0);
    while (next != linked.end()) {
      const int32_t d = *next++;
      if (d >= 0 && d < wood->nb_bdd_vars) wood->users[d].insert(a);
      wood->up_critical_path(a, 0, 1);
    }
  } catch (...) {
    // The handler links every read not yet linked. With reads {2,5,7} and a walk failing after 2
    // is linked, it links 5 and 7, so users again matches dependances.
    for (; next != linked.end(); ++next)
      if (*next >= 0 && *next < wood->nb_bdd_vars) wood->users[*next].insert(a);
    throw;
  }
}

void Bddexpression::setBddExp(const bdd& f) {
  if (!wood) {
    std::cerr << "In Bddexpression::setBddExp(): \n   no wood defined! Aborted  ...\n";
    return;
  }
  Replace_right_member(Replace, f);
}

void Bddexpression::append_or_exp(const bdd& f) {
  if (!wood) {
    std::cerr << "In Bddexpression::append_or_exp(): \n   no wood defined! Aborted  ...\n";
    return;
  }
  Replace_right_member(Disjoin, f);
}

void Bddexpression::append_and_exp(const bdd& f) {
  if (!wood) {
    std::cerr << "In Bddexpression::append_and_exp(): \n   no wood defined! Aborted  ...\n";
    return;
  }
  Replace_right_member(Conjoin, f);
}

// This form also sets both dates and runs no critical-path walk.
void Bddexpression::setBddExp(const bdd& f, int32_t early, int32_t late) {
  if (!wood) {
    std::cerr << "In Bddexpression::setBddExp(): \n   no wood defined! Aborted  ...\n";
    return;
  }
  // the new reads and the readers' room first: nothing below allocates
  int32_t a = wood->manager->Index_var_by_bdd(BddVar);
  index_set reads;
  wood->update_bdd_vars();
  Read_indices(wood->manager, f, reads);
  for (int32_t d : reads)
    if (d >= 0 && d < wood->nb_bdd_vars) wood->users[d].make_room_for(a);
  // The old links are erased only after all the room is made, so a failure to allocate leaves the
  // tables as they were.
  for (int32_t d : dependances)
    if (d >= 0 && d < wood->nb_bdd_vars) wood->users[d].erase(a);
  EarlyDate = early;
  BddExp = f;
  Store_late_date(late);
  abstraction = 0;
  dependances.swap(reads);
  // The new reads are linked after the swap, while EarlyDate, BddExp and the late date are already
  // stored.
  for (int32_t d : dependances)
    if (d >= 0 && d < wood->nb_bdd_vars) wood->users[d].insert(a);
}

void Bddexpression::append_not_exp() {
  if (!wood) {
    std::cerr << "In Bddexpression::append_not_exp(): \n   no wood defined! Aborted  ...\n";
    return;
  }
  // The negation has the same support, so neither the reads nor the users table change.
  BddExp = wood->manager->Bdd_not(BddExp);
}

// ---------------------------------------------------------------------------
// Debug texts

std::ostream& operator<<(std::ostream& out, const Bddexpression& e) {
  // The equation's address is printed first, so that copies sharing a name can be told apart.
  out << "(" << static_cast<const void*>(&e) << ") <" << e.name << "> "
      << "[type:" << e.UserType << "]";
  if (!e.wood) {
    // A detached ordinary equation prints only its name and type.
    if (e.abstraction) out << "- = " << e.ExpDef << "()";
    return out;
  }
  bddpp_manager* m = e.wood->manager;
  if (Empty(e.BddVar)) {
    out << "-";
  } else {
    out << m->Name_var_by_bdd(e.BddVar);
  }
  out << " = ";
  if (!Empty(e.BddExp)) {
    m->Print_sop(" + ", " * ", "!", "", out, e.BddExp, 1);
    // If an equation has both a right member and a definition name, the sum is printed followed by
    // a warning.
    if (e.abstraction) out << "warning ABSTRACTION by " << e.ExpDef << "()!";
  } else if (e.abstraction) {
    out << e.ExpDef << "()";
  } else {
    // "--" marks an ordinary equation whose right member is empty.
    out << "--";
  }
  out << "  weight: " << e.W << " usertype: " << e.UserType;
  return out;
}

String Bddexpression::debug_in_string() const {
  String s = "<" + name + "> ";
  if (!wood) {
    if (abstraction) s += "- = " + ExpDef + "()";
    return s;
  }
  bddpp_manager* m = wood->manager;
  s += Empty(BddVar) ? String("-") : m->Name_var_by_bdd(BddVar);
  s += " = ";
  if (!Empty(BddExp)) {
    s += m->Print_sop_to_String(" + ", " * ", "!", "", BddExp, 1);
    if (abstraction) s += "warning ABSTRACTION by " + ExpDef + "()!";
  } else if (abstraction) {
    s += ExpDef + "()";
  } else {
    s += "--";
  }
  // W and UserType are cast to unsigned, so a negative value shows as a large number; for example,
  // -1 prints as 4294967295.
  s += "  weight: " + unslong2S(static_cast<uint32_t>(W)) +
       " usertype: " + unslong2S(static_cast<uint32_t>(UserType));
  return s;
}
