// Product and cover text printers. Every operator text comes from the
// caller, so one printer serves every target language: literals appear in
// ascending order index, cubes in cover order, and no parentheses are added.

#include "bddpp_internal.h"
#include "bddpp_tables.h"
#include "bddpp_work.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Returns the literal array (1, 0, 2 by order index) of a cube.
std::vector<int> literals_of(bddpp_manager& m, const bdd& cube) {
  std::vector<int> literals(m.nb_vars > 0 ? m.nb_vars : 0, 2);
  m.Bdd_to_literals(cube, literals.data());
  return literals;
}

// The literals of one cube as (order index, value) pairs; a printer keeps
// one list for all the cubes of a cover.
using literal_list = std::vector<std::pair<int32_t, int>>;

// Appends a piece of text; most operator texts of a target are empty.
inline void add(String& text, std::string_view piece) {
  if (!piece.empty()) text.append(piece.data(), piece.size());
}

// Appends the text of a cube: "0" or "1" for a constant, otherwise its
// literals joined by `and_text`, each appended by `name(text, order index)`
// and a negative one enclosed in the NOT texts.
template <class Namer>
void append_literals(String& text, std::string_view and_text, std::string_view not_prefix,
                     std::string_view not_suffix, const literal_list& literals, Namer name) {
  bool first = true;
  for (const auto& [i, value] : literals) {
    if (value != 0 && value != 1) continue;
    if (!first) add(text, and_text);
    first = false;
    if (value == 0) add(text, not_prefix);
    name(text, i);
    if (value == 0) add(text, not_suffix);
  }
}

template <class Namer>
void append_product(bddpp_manager& m, String& text, std::string_view and_text,
                    std::string_view not_prefix, std::string_view not_suffix, const bdd& cube,
                    literal_list& literals, Namer name) {
  if (m.Bdd_is_zero_tautologic(cube)) {
    text += '0';
    return;
  }
  if (m.Bdd_is_one_tautologic(cube)) {
    text += '1';
    return;
  }
  // The cube's literals as literals_of gives them, without an array of
  // every variable.
  bdd_cube_literal_list(&m, cube.link_type(), cube.node(), literals);
  append_literals(text, and_text, not_prefix, not_suffix, literals, name);
}

// Appends a variable's name by order index, inside prefix and suffix ("?"
// for an index out of range, as Name_var_by_index gives).
struct append_name {
  const bddpp_manager& m;
  std::string_view prefix;
  std::string_view suffix;
  void operator()(String& text, int32_t i) const {
    add(text, prefix);
    if (i < 0 || i >= m.nb_vars)
      text += '?';
    else
      text += m.names[m.index_to_id[i]];
    add(text, suffix);
  }
};

}  // namespace

// Returns the text of a cube, each variable name enclosed in prefix and
// suffix; "0" and "1" for the constants.
String bddpp_manager::Print_product_to_String_pref_suff(const char* and_text,
                                                        const char* not_prefix,
                                                        const char* not_suffix, const bdd& cube,
                                                        const char* prefix, const char* suffix) {
  String text;
  literal_list literals;
  append_product(*this, text, and_text, not_prefix, not_suffix, cube, literals,
                 append_name{*this, prefix, suffix});
  return text;
}

// Returns the text of a cube with bare variable names.
String bddpp_manager::Print_product_to_String(const char* and_text, const char* not_prefix,
                                              const char* not_suffix, const bdd& cube) {
  return Print_product_to_String_pref_suff(and_text, not_prefix, not_suffix, cube, "", "");
}

// Writes the text of `Print_product_to_String`; no line end.
void bddpp_manager::Print_product(const char* and_text, const char* not_prefix,
                                  const char* not_suffix, std::ostream& out, const bdd& cube) {
  out << Print_product_to_String(and_text, not_prefix, not_suffix, cube);
}

// Writes the text of `Print_product_to_String_pref_suff`; no line end.
void bddpp_manager::Print_product_pref_suff(const char* and_text, const char* not_prefix,
                                            const char* not_suffix, std::ostream& out,
                                            const bdd& cube, const char* prefix,
                                            const char* suffix) {
  out << Print_product_to_String_pref_suff(and_text, not_prefix, not_suffix, cube, prefix, suffix);
}

namespace {

// Lays a cube given by its literals out as the cover memo keeps it, at the
// end of `cover`.
void lay_out_literals(const bddpp_manager& m, const literal_list& literals,
                      std::vector<int32_t>& cover) {
  const size_t count = cover.size();
  cover.push_back(0);
  for (const auto& [i, value] : literals) {
    if (value != 0 && value != 1) continue;
    cover.push_back(m.index_to_id[i] * 2 + (value == 0 ? 1 : 0));
    ++cover[count];
  }
}

// Lays a cube out as the cover memo keeps it, at the end of `cover`.
void lay_out_cube(bddpp_manager& m, const bdd& cube, std::vector<int32_t>& cover,
                  literal_list& literals) {
  if (m.Bdd_is_zero_tautologic(cube)) {
    cover.push_back(-1);
  } else if (m.Bdd_is_one_tautologic(cube)) {
    cover.push_back(-2);
  } else {
    bdd_cube_literal_list(&m, cube.link_type(), cube.node(), literals);
    lay_out_literals(m, literals, cover);
  }
}

// How f's disjoint cover goes under the count of the cover under way. What
// decides whether it is printed is what is printed, a unit a cube and a
// literal, against the steps left: a cover that passes them is given up
// before its first cube (true, the count given up), whatever its nodes. A
// cover that fits is taken as Bdd_sop_0 takes it, its nodes numbered as
// Bdd_sop_0 numbers them, when the nodes that makes fit (its cubes plus
// chain nodes within the steps left, see Disjoint_cover_size) and its
// chains are not sure to pass them (see Disjoint_cover_past), or when it
// cannot be measured (false; `whole` then holds the size of the whole
// cover when it was measured); any other is read from f's diagram by
// `walk`, started here, no node made (true). The measure stops as soon as
// a part of f passes the steps left both ways.
bool read_from_diagram(bddpp_manager& m, bdd_cover_state& state, const bdd& f,
                       Disjoint_cube_walk& walk, std::optional<Disjoint_cover_size>& whole) {
  whole.reset();
  if (state.bound <= 0) return false;
  const uint64_t left = static_cast<uint64_t>(state.steps_left);
  Disjoint_cover_size size;
  if (!Measure_disjoint_cover(m, f, kDisjointCoverMeasureWork, size, 0, 0, left)) return false;
  if (size.cubes + size.literals > left) {
    state.given_up = true;
    return true;
  }
  if (size.cubes + size.chain_nodes <= left) {
    whole = size;  // no part passed the steps left: the measure went to the end
    if (!Disjoint_cover_past(size, state.steps_left)) return false;
  }
  return walk.Start(kDisjointCoverMeasureWork);  // the same counts, measured again
}

// Whether a disjoint cover of that size fits `units` as printed.
bool printed_fits(const Disjoint_cover_size& size, int64_t units) {
  return units > 0 && size.cubes + size.literals <= static_cast<uint64_t>(units);
}

// f's disjoint cover laid out in `cover` as the memo keeps it, read from
// f's diagram with no node made, for a cover whose nodes, taken as
// Bdd_sop_0 takes them, passed `bound` on the way: false unless what it
// prints fits the bound.
bool read_after_taking(bddpp_manager& m, const bdd& f, int64_t bound, std::vector<int32_t>& cover) {
  Disjoint_cover_size size;
  Disjoint_cube_walk walk(m, f);
  if (bound <= 0 ||
      !Measure_disjoint_cover(m, f, kDisjointCoverMeasureWork, size, 0, 0,
                              static_cast<uint64_t>(bound)) ||
      !printed_fits(size, bound) || !walk.Start(kDisjointCoverMeasureWork))
    return false;
  cover.assign(1, 0);
  literal_list literals;
  while (walk.Next(literals)) {
    lay_out_literals(m, literals, cover);
    ++cover[0];
  }
  return true;
}

// The largest cover the memo takes from a printer that writes it as it
// goes, in laid-out entries; a larger one is worked out again when printed
// again.
constexpr size_t largest_streamed_memo = size_t(1) << 20;

}  // namespace

// f's cover in the mode as the cover memo lays it out: read from the memo,
// or worked out (Bdd_sop ends the program on a bad handle) and stored. Null
// when the cover is given up (see Set_cover_bound).
const int32_t* bddpp_manager::Cover_of(const bdd& f, int mode, int64_t bound,
                                       std::vector<int32_t>& cover) {
  return bdd_keeping_cover_account(*this, [&]() -> const int32_t* {
    if (!Cover_under_way()) cover_given_up = false;
    if (mode < 1 || mode > 3) mode = 0;
    const bool memo = caches_on && f.manager_ref() == this && f.node() != nullptr;
    if (memo)
      if (const int32_t* known = covers->Find(f.link_type(), f.node(), mode)) return known;
    if (mode == 0 && !Cover_under_way() && f.manager_ref() == this && f.node() != nullptr &&
        !Bdd_is_one_tautologic(f) && Read_disjoint_cover(f, bound, cover)) {
      if (Cover_given_up()) return nullptr;
      return memo ? covers->Insert(f.link_type(), f.node(), mode, cover) : cover.data();
    }
    std::list<bdd> cubes;
    Sop_under(f, cubes, mode, bound);
    if (Cover_given_up()) {
      // a disjoint cover whose nodes passed the bound on the way is
      // printed all the same when what it prints fits
      if (mode != 0 || Cover_under_way() || f.manager_ref() != this || f.node() == nullptr ||
          !read_after_taking(*this, f, bound, cover))
        return nullptr;
      cover_given_up = false;
      return memo ? covers->Insert(f.link_type(), f.node(), mode, cover) : cover.data();
    }
    cover.clear();
    cover.push_back(static_cast<int32_t>(cubes.size()));
    literal_list literals;
    for (const bdd& cube : cubes) lay_out_cube(*this, cube, cover, literals);
    return memo ? covers->Insert(f.link_type(), f.node(), mode, cover) : cover.data();
  });
}

bool bddpp_manager::Read_disjoint_cover(const bdd& f, int64_t bound, std::vector<int32_t>& cover) {
  bdd_cover_scope scope(*this, bound);
  bdd_cover_state& state = *Cover_under_way();
  std::optional<Disjoint_cover_size> whole;
  Disjoint_cube_walk walk(*this, f);
  if (!read_from_diagram(*this, state, f, walk, whole)) return false;
  if (state.given_up) return true;
  cover.assign(1, 0);
  literal_list literals;
  while (walk.Next(literals)) {
    lay_out_literals(*this, literals, cover);
    ++cover[0];
  }
  return true;
}

namespace {

// Appends a cover laid out as the memo keeps it: its cubes joined by
// `or_text`, "0" for none; a cube's literals joined by `and_text`, a
// negative one inside the NOT texts, each variable's name inside prefix and
// suffix. After each cube, cube_done(text) may take the text so far.
// Nothing for a null cover (one given up).
template <class Cube_done>
void append_laid_out_cover(const bddpp_manager& m, String& text, const int32_t* cover,
                           std::string_view or_text, std::string_view and_text,
                           std::string_view not_prefix, std::string_view not_suffix,
                           std::string_view prefix, std::string_view suffix, Cube_done cube_done) {
  if (!cover) return;
  const int32_t cubes = *cover++;
  if (cubes == 0) {
    text += '0';
    return;
  }
  for (int32_t c = 0; c < cubes; ++c) {
    if (c > 0) {
      cube_done(text);
      add(text, or_text);
    }
    const int32_t count = *cover++;
    if (count < 0) {
      text += count == -1 ? '0' : '1';
      continue;
    }
    for (int32_t k = 0; k < count; ++k) {
      const int32_t literal = *cover++;
      const bool negative = literal & 1;
      if (k > 0) add(text, and_text);
      if (negative) add(text, not_prefix);
      add(text, prefix);
      text += m.names[literal >> 1];
      add(text, suffix);
      if (negative) add(text, not_suffix);
    }
  }
}

}  // namespace

namespace {

// The level of a mode, and the mode a cover steps down to.
int level_of_mode(int mode) { return mode >= 2 ? 2 : mode; }
int mode_below(int mode) { return mode >= 2 ? 1 : 0; }
// The memo's tag for the mode that stands for another one.
int standing_tag(int mode) { return mode + 4; }

}  // namespace

String bddpp_manager::Cover_levels_tried(int level, int written) {
  level = level_of_mode(std::clamp(level, 0, 3));
  const int lowest = std::max(written + 1, 0);
  if (lowest >= level) return "level " + std::to_string(level);
  String text = "levels " + std::to_string(level);
  for (int l = level - 1; l > lowest; --l) text += ", " + std::to_string(l);
  return text + " and " + std::to_string(lowest);
}

void bddpp_manager::Account_printed_cover(int asked, int written) {
  if (asked < 1 || asked > 3) asked = 0;
  cover_mode_written = written;
  cover_stepped_down = written >= 0 && level_of_mode(written) < level_of_mode(asked);
}

void bddpp_manager::Set_cover_level_bounds(int64_t level0, int64_t level1, int64_t level2,
                                           int64_t kept_nodes) {
  cover_level_bound[0] = level0;
  cover_level_bound[1] = level1;
  cover_level_bound[2] = level2;
  cover_bound = level2;  // for the covers asked of Bdd_sop itself
  cover_node_bound = kept_nodes;
  cover_steps_down = true;
}

int bddpp_manager::Mode_standing_for(const bdd& f, int mode) {
  if (!cover_steps_down || !caches_on || f.manager_ref() != this || f.node() == nullptr ||
      !covers->May_hold_notes())
    return mode;
  const int32_t* noted = covers->Find(f.link_type(), f.node(), standing_tag(mode));
  return noted ? *noted : mode;
}

const int32_t* bddpp_manager::Printed_cover(const bdd& f, int mode, bool stream_disjoint,
                                            int& written, std::vector<int32_t>& layout) {
  if (mode < 1 || mode > 3) mode = 0;
  const int asked = mode;
  written = -1;
  mode = Mode_standing_for(f, mode);
  const bool memo = caches_on && f.manager_ref() == this && f.node() != nullptr;
  const int32_t* cover = nullptr;
  const bdd_printer_scope printer(*work, static_cast<int64_t>(unique_table->Size()));
  for (;;) {
    if (mode == 0 && stream_disjoint) {
      const int32_t* known = memo ? covers->Find(f.link_type(), f.node(), 0) : nullptr;
      if (!known) {
        // the caller takes the disjoint cover, under its bound
        written = 0;
        return nullptr;
      }
      // what Cover_of gives for a cover in the memo, without a second
      // search of the memo
      if (!Cover_under_way()) cover_given_up = false;
      cover = known;
      break;
    }
    cover = Cover_of(
        f, mode, cover_steps_down ? cover_level_bound[level_of_mode(mode)] : cover_bound, layout);
    if (cover || !cover_steps_down || mode == 0 || Cover_under_way()) break;
    cover_given_up = false;
    mode = mode_below(mode);
  }
  if (!cover) return nullptr;
  written = mode;
  if (mode != asked && memo) {
    covers->Note(f.link_type(), f.node(), standing_tag(asked), mode);
    cover = covers->Find(f.link_type(), f.node(), mode);
  }
  return cover;
}

// Appends the cubes of f's cover in the given mode joined by `or_text`, each
// written as by `Print_product_to_String_pref_suff`; "0" for an empty cover.
void bddpp_manager::Append_sop(String& text, const char* or_text, const char* and_text,
                               const char* not_prefix, const char* not_suffix, const bdd& f,
                               const char* prefix, const char* suffix, int mode) {
  bdd_keeping_cover_account(*this, [&] {
    int written = -1;
    bdd_vector_lease<int32_t> layout(work->cover_layout);
    const int32_t* cover = Printed_cover(f, mode, false, written, *layout);
    Account_printed_cover(mode, written);
    append_laid_out_cover(*this, text, cover, or_text, and_text, not_prefix, not_suffix, prefix,
                          suffix, [](String&) {});
  });
}

void bddpp_manager::Write_sop(std::ostream& out, const char* or_text, const char* and_text,
                              const char* not_prefix, const char* not_suffix, const bdd& f,
                              const char* prefix, const char* suffix, int mode,
                              String (*filter)(const String&)) {
  bdd_keeping_cover_account(*this, [&] {
    String text;
    Write_sop(text, out, or_text, and_text, not_prefix, not_suffix, f, prefix, suffix, mode,
              filter);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  });
}

void bddpp_manager::Write_sop(String& text, std::ostream& out, const char* or_text,
                              const char* and_text, const char* not_prefix, const char* not_suffix,
                              const bdd& f, const char* prefix, const char* suffix, int mode,
                              String (*filter)(const String&)) {
  bdd_keeping_cover_account(*this, [&] {
    // Without a filter the pieces go straight into the text; with one, each
    // piece (a cube and the OR text before it) is rewritten on its own.
    String filtered_piece;
    String& piece = filter ? filtered_piece : text;
    auto write = [&](String&) {
      if (filter) {
        text += filter(filtered_piece);
        filtered_piece.clear();
      }
      if (text.size() >= kWrittenPiece) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
      }
    };
    if (!Cover_under_way()) cover_given_up = false;
    if (mode < 1 || mode > 3) mode = 0;
    const int asked = mode;
    const bool memo = caches_on && f.manager_ref() == this && f.node() != nullptr;
    // the other covers need their whole list before a cube is final; the
    // disjoint cover, when it is to be taken, is written as it comes
    int printed = -1;
    bdd_vector_lease<int32_t> layout(work->cover_layout);
    const int32_t* known = Printed_cover(f, mode, true, printed, *layout);
    if (!known && printed != 0) {
      Account_printed_cover(asked, -1);
      return;
    }
    if (known) {
      Account_printed_cover(asked, printed);
      append_laid_out_cover(*this, piece, known, or_text, and_text, not_prefix, not_suffix, prefix,
                            suffix, write);
      write(piece);
      return;
    }

    // The disjoint cover, as Bdd_sop_0 takes it, each cube written as soon
    // as it is taken.
    Check_cover_handle(f);
    if (Bdd_is_one_tautologic(f)) {
      Account_printed_cover(asked, 0);
      piece += '1';
      write(piece);
      return;
    }
    std::vector<int32_t>& cover = *layout;
    cover.assign(1, 0);
    bool keep = memo;
    literal_list literals;
    int32_t taken = 0;
    {
      bdd_cover_scope scope(*this, cover_steps_down ? cover_level_bound[0] : cover_bound);
      bdd_cover_state& state = *Cover_under_way();
      // A cover whose cubes, taken as Bdd_sop_0 takes them, would make
      // more nodes than the bound allows is read from f's diagram, in the
      // same order, and no node is made: what the bound counts is then
      // what is printed, a unit a cube and a literal, and a cover that
      // passes it is given up before its first cube. Any other is taken
      // as Bdd_sop_0 takes it.
      std::optional<Disjoint_cover_size> whole;
      Disjoint_cube_walk walk(*this, f);
      const bool read = read_from_diagram(*this, state, f, walk, whole);
      auto write_literals = [&] {
        if (taken++ > 0) add(piece, or_text);
        if (literals.empty()) piece += '1';
        append_literals(piece, and_text, not_prefix, not_suffix, literals,
                        append_name{*this, prefix, suffix});
        write(piece);
        if (keep) {
          lay_out_literals(*this, literals, cover);
          keep = cover.size() <= largest_streamed_memo;
        }
      };
      while (read && !state.given_up && walk.Next(literals) && Cover_step()) {
        state.steps_left -= static_cast<int64_t>(literals.size());
        write_literals();
      }
      // a cover sure to pass its bound is given up before its first cube
      if (!read && state.bound > 0 &&
          (whole ? Disjoint_cover_past(*whole, state.steps_left)
                 : Disjoint_cover_past(*this, f, state.steps_left)))
        state.given_up = true;
      bdd rest = f;
      while (!read && !Bdd_is_zero_tautologic(rest) && Cover_step()) {
        bdd path = Bdd_satisfy(rest);
        bdd outside = Bdd_not(path);
        rest = Bdd_and(rest, outside);
        if (taken++ > 0) add(piece, or_text);
        append_product(*this, piece, and_text, not_prefix, not_suffix, path, literals,
                       append_name{*this, prefix, suffix});
        write(piece);
        if (keep) {
          lay_out_cube(*this, path, cover, literals);
          keep = cover.size() <= largest_streamed_memo;
        }
      }
      // A cover whose nodes passed the bound on the way, though what it
      // prints fits, goes on from the cube after the last one written,
      // read from f's diagram.
      const bool read_on = !read && state.given_up && scope.Began() && whole &&
                           printed_fits(*whole, state.bound) &&
                           walk.Start(kDisjointCoverMeasureWork);
      if (read_on) {
        state.given_up = false;
        rest = bdd();
        for (int32_t skipped = 0; skipped < taken && walk.Next(literals); ++skipped) {
        }
      }
      while (read_on && walk.Next(literals)) write_literals();
    }
    Account_printed_cover(asked, Cover_given_up() ? -1 : 0);
    if (Cover_given_up()) return;
    if (taken == 0) {
      piece += '0';
      write(piece);
    }
    if (keep) {
      cover[0] = taken;
      covers->Insert(f.link_type(), f.node(), 0, cover);
    }
    if (asked != 0 && memo) covers->Note(f.link_type(), f.node(), standing_tag(asked), 0);
  });
}

// Returns the text of `Append_sop`.
String bddpp_manager::Print_sop_to_String_pref_suff(const char* or_text, const char* and_text,
                                                    const char* not_prefix, const char* not_suffix,
                                                    const bdd& f, const char* prefix,
                                                    const char* suffix, int mode) {
  String text;
  Append_sop(text, or_text, and_text, not_prefix, not_suffix, f, prefix, suffix, mode);
  return text;
}

// Returns the cover text of f with bare variable names.
String bddpp_manager::Print_sop_to_String(const char* or_text, const char* and_text,
                                          const char* not_prefix, const char* not_suffix,
                                          const bdd& f, int mode) {
  return Print_sop_to_String_pref_suff(or_text, and_text, not_prefix, not_suffix, f, "", "", mode);
}

// Writes the text of `Print_sop_to_String`; no line end.
void bddpp_manager::Print_sop(const char* or_text, const char* and_text, const char* not_prefix,
                              const char* not_suffix, std::ostream& out, const bdd& f, int mode) {
  bdd_keeping_cover_account(*this, [&] {
    out << Print_sop_to_String(or_text, and_text, not_prefix, not_suffix, f, mode);
  });
}

// Writes the text of `Print_sop_to_String_pref_suff`; no line end.
void bddpp_manager::Print_sop_pref_suff(const char* or_text, const char* and_text,
                                        const char* not_prefix, const char* not_suffix,
                                        std::ostream& out, const bdd& f, const char* prefix,
                                        const char* suffix, int mode) {
  bdd_keeping_cover_account(*this, [&] {
    out << Print_sop_to_String_pref_suff(or_text, and_text, not_prefix, not_suffix, f, prefix,
                                         suffix, mode);
  });
}

// Returns an Esterel condition: "not tick" for zero, "tick" for one, else
// the cover text with " or ", " and " and "not ".
String bddpp_manager::Print_sop_to_ESTEREL_String(const bdd& f, int mode) {
  if (Bdd_is_zero_tautologic(f)) return "not tick";
  if (Bdd_is_one_tautologic(f)) return "tick";
  return Print_sop_to_String(" or ", " and ", "not ", "", f, mode);
}

// Returns a VHDL condition: "'0'" for zero, "'1'" for one, else the cover
// text with ") or (", " and " and "not ", wrapped in parentheses when the
// cover has two cubes or more.
String bddpp_manager::Print_sop_to_VHDL_String(const bdd& f, int mode) {
  return bdd_keeping_cover_account(*this, [&]() -> String {
    if (Bdd_is_zero_tautologic(f)) return "'0'";
    if (Bdd_is_one_tautologic(f)) return "'1'";
    bdd_vector_lease<int32_t> layout(work->cover_layout);
    const int32_t* cover = Cover_of(f, mode, cover_bound, *layout);
    String text;
    append_laid_out_cover(*this, text, cover, ") or (", " and ", "not ", "", "", "",
                          [](String&) {});
    return cover && *cover > 1 ? "(" + text + ")" : text;
  });
}

// Writes a cube with every variable written as array[order index]; "0" and
// "1" for the constants. The text is written whole at the end.
void bddpp_manager::Print_cat_product(const char* and_text, const char* not_prefix,
                                      const char* not_suffix, std::ostream& out, const bdd& cube,
                                      const String& array) {
  String text;
  literal_list literals;
  append_product(*this, text, and_text, not_prefix, not_suffix, cube, literals,
                 [&](String& t, int32_t i) {
                   t += array;
                   t += '[';
                   t += std::to_string(i);
                   t += ']';
                 });
  out << text;
}

// Writes f's cover in the given mode, each cube once as by
// `Print_cat_product`, consecutive cubes separated by `or_text`; "0" for an
// empty cover.
void bddpp_manager::Print_cat_sop(const char* or_text, const char* and_text, const char* not_prefix,
                                  const char* not_suffix, std::ostream& out, const bdd& f,
                                  const String& array, int mode) {
  bdd_keeping_cover_account(*this, [&] {
    std::list<bdd> cubes;
    Bdd_sop(f, cubes, mode);
    if (cubes.empty()) {
      out << "0";
      return;
    }
    bool first = true;
    for (const bdd& cube : cubes) {
      if (!first) out << or_text;
      first = false;
      Print_cat_product(and_text, not_prefix, not_suffix, out, cube, array);
    }
  });
}

// Writes a cube as comma-separated literal numbers: for the literal at order
// index i with number d = numbers[i], a positive literal gives d (d + 2 *
// offset when `flag` is set), a negative one d - offset when d > offset and
// d + offset otherwise. "0" and "1" for the constants. An order index
// missing from `numbers` ends the program.
void bddpp_manager::Print_cat_product(std::ostream& out, const bdd& cube,
                                      const std::map<int32_t, int>& numbers, int offset,
                                      bool flag) {
  if (Bdd_is_zero_tautologic(cube)) {
    out << "0";
    return;
  }
  if (Bdd_is_one_tautologic(cube)) {
    out << "1";
    return;
  }
  std::vector<int> literals = literals_of(*this, cube);
  String text;
  bool first = true;
  for (int32_t i = 0; i < static_cast<int32_t>(literals.size()); ++i) {
    int value = literals[i];
    if (value != 0 && value != 1) continue;
    auto it = numbers.find(i);
    if (it == numbers.end()) {
      std::cerr << "****error:print_cat_product:" << i << " is not a valid index " << std::endl;
      std::exit(1);
    }
    int64_t d = it->second;
    int64_t written =
        value == 1 ? (flag ? d + 2 * int64_t{offset} : d) : (d > offset ? d - offset : d + offset);
    if (!first) text += ",";
    first = false;
    text += std::to_string(written);
  }
  out << text;
}

// Writes f as a mode-0 cover with " + ", " . " and "!", through the manager
// of f's node; nothing for a handle without node or manager.
void Print_debug_bdd(std::ostream& out, const bdd& f) {
  if (f.node() == nullptr || f.node()->manager() == nullptr) return;
  f.node()->manager()->Print_sop(" + ", " . ", "!", "", out, f, 0);
}
