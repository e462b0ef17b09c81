// States and transitions of a qel automaton, and the generator of the
// names of unnamed states.
#include <cmath>
#include <iostream>

#include "qel_norm.h"

// ---------------------------------------------------------------------------
// Generated names

namespace {

// A 15-bit linear congruential generator with a fixed seed, private to the
// state names: values 0 to 32767, the same sequence on every machine. Each
// thread draws from a sequence of its own, so that files read in threads
// side by side name their states as they do read one after the other.
thread_local uint32_t name_generator_state = 1;

int next_name_draw() {
    // Unsigned arithmetic wraps modulo 2^32. The draw is 15 bits of the new state, from 0 to
    // 32767.
    name_generator_state = name_generator_state * 214013u + 2531011u;
    return static_cast<int>((name_generator_state >> 16) & 0x7fffu);
}

}  // namespace

// Saving and restoring this state lets a caller undo draws and replay the same names later, as
// parse_etats does on failure.
qel_norm_names_drawn qel_norm_names_drawn_now() { return name_generator_state; }

void qel_norm_names_drawn_restore(qel_norm_names_drawn where) { name_generator_state = where; }

String qel_norm_genere_nom() {
    String name(16, 'A');
    for (char& c : name)
        c = static_cast<char>('A' + next_name_draw() * 26 / 32768);
    return name;
}

// ---------------------------------------------------------------------------
// qel_tpen_etat

qel_tpen_etat::qel_tpen_etat()
    : kind_(1), x_(0), y_(0), diameter_(1.0), generated_name_(qel_norm_genere_nom()) {}

// Every construction draws a generated name, even when name is given, so building states advances
// the generator. name must not be null; a null actions leaves the list empty.
qel_tpen_etat::qel_tpen_etat(int kind, const String* name, double x, double y,
                             const qel_run_instance& run, const std::list<int>* actions)
    : kind_(kind), x_(x), y_(y), diameter_(1.0), name_(*name),
      generated_name_(qel_norm_genere_nom()), run_(run) {
    if (actions)
        actions_ = *actions;
}

// x, y, run and name are all dereferenced; only actions may be null.
qel_tpen_etat::qel_tpen_etat(int kind, const String* name, const double* x, const double* y,
                             const qel_run_instance* run, const std::list<int>* actions)
    : qel_tpen_etat(kind, name, *x, *y, *run, actions) {}

// Kind, position, name, run and actions are compared. Diameter, the generated name and the
// pre/post lists are not, so states that differ only there are equal.
bool qel_tpen_etat::operator!=(const qel_tpen_etat& o) const {
    return kind_ != o.kind_ || !(x_ == o.x_) || !(y_ == o.y_) || name_ != o.name_ ||
           run_ != o.run_ || actions_ != o.actions_;
}

// Kind 1 gives "NS", kind 2 gives "FS", and any other kind gives an empty text.
String qel_tpen_etat::convert_type() const {
    if (kind_ == 1)
        return "NS";
    if (kind_ == 2)
        return "FS";
    return "";
}

void qel_tpen_etat::clear_pre_post_transitions() {
    pre_.clear();
    post_.clear();
}

// Adds offset to the run index unless it is -1 (wrapping, never overflowing).
void qel_tpen_etat::translate_ident_run(int offset) {
    // Example: run 3 with offset 5 becomes 8. A run of -1 means no run and stays -1.
    if (run_.ident() != -1)
        run_.ident(static_cast<int32_t>(static_cast<uint32_t>(run_.ident()) +
                                        static_cast<uint32_t>(offset)));
}

String qel_tpen_etat::renaming_signal_run_instance(const String& name) const {
    // With no run, the name is returned unchanged.
    if (run_.ident() == -1)
        return name;
    return run_.renaming_signal(name);
}

bool qel_tpen_etat::existe_action(int a) const { return item_in(actions_, a); }

bool qel_tpen_etat::existe_action(const String* action_table, const String& text) const {
    // Each action index is used directly in action_table, so every index must lie within that
    // table. Each index and its text are written to stderr as the loop goes.
    for (int a : actions_) {
        std::cerr << "ident= " << a << std::endl;
        std::cerr << action_table[a] << std::endl;
        if (action_table[a] == text)
            return true;
    }
    return false;
}

// Walks the list from its end, so the new list is the old one reversed.
static std::list<int> reversed_replacing(const std::list<int>& l, int old_index, int new_index) {
    // Example: [1, 2, 3] with 2 replaced by 9 gives [3, 9, 1]. Each call reverses the order, so
    // two calls in a row restore it.
    std::list<int> out;
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        out.push_back(*it == old_index ? new_index : *it);
    return out;
}

// Example: [1, 2] translated by 10 gives [12, 11]. Unlike translated_state, a -1 here is
// translated too.
static std::list<int> reversed_translating(const std::list<int>& l, int offset) {
    std::list<int> out;
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        out.push_back(static_cast<int>(static_cast<uint32_t>(*it) + static_cast<uint32_t>(offset)));
    return out;
}

void qel_tpen_etat::replace_action(int old_index, int new_index) {
    actions_ = reversed_replacing(actions_, old_index, new_index);
}

void qel_tpen_etat::translate_ident_actions(int offset) {
    actions_ = reversed_translating(actions_, offset);
}

// Writes each index of the list preceded by a comma.
static void write_comma_list(std::ostream& os, const std::list<int>& l) {
    for (int i : l)
        os << "," << i;
}

// Example output: "NS s0 1 2 1 pre trans: (,0,3) post trans: (,1)" followed by the run. "table des
// actions:" follows the renaming with no separator.
std::ostream& operator<<(std::ostream& os, const qel_tpen_etat& s) {
    os << s.convert_type() << " " << s.name_ << " " << s.x_ << " " << s.y_ << " " << s.diameter_;
    os << " pre trans: (";
    write_comma_list(os, s.pre_);
    os << ") post trans: (";
    write_comma_list(os, s.post_);
    os << ") ident run: " << s.run_.ident() << " renommage: " << s.run_.renaming();
    if (!s.actions_.empty()) {
        os << "table des actions:\n";
        for (int a : s.actions_)
            os << ": " << a;
    }
    return os;
}

// ---------------------------------------------------------------------------
// qel_tpen_transition

qel_tpen_transition::qel_tpen_transition()
    : kind_(1), priority_(0), guard_("???"), label_x_(0), label_y_(0), source_(-1),
      target_(-1) {}

// Kind 1, priority 0, no points and no actions; guard_ keeps its default value.
qel_tpen_transition::qel_tpen_transition(int source, int target, double label_x, double label_y)
    : kind_(1), priority_(0), label_x_(label_x), label_y_(label_y), source_(source),
      target_(target) {}

qel_tpen_transition::qel_tpen_transition(int source, int target, int kind,
                                         const std::list<double>& points, double label_x,
                                         double label_y)
    : kind_(kind), priority_(0), label_x_(label_x), label_y_(label_y), points_(points),
      source_(source), target_(target) {}

// Every pointer is dereferenced, so none may be null.
qel_tpen_transition::qel_tpen_transition(int source, int target, int kind,
                                         const std::list<double>* points, const double* label_x,
                                         const double* label_y, int priority,
                                         const String* guard, const std::list<int>* actions)
    : kind_(kind), priority_(priority), guard_(*guard), label_x_(*label_x), label_y_(*label_y),
      points_(*points), actions_(*actions), source_(source), target_(target) {}

qel_tpen_transition::qel_tpen_transition(int source, int target, int kind, double label_x,
                                         double label_y, int priority, const String& guard,
                                         const std::list<int>& actions)
    : kind_(kind), priority_(priority), guard_(guard), label_x_(label_x), label_y_(label_y),
      actions_(actions), source_(source), target_(target) {}

// Adds offset to a state index unless it is -1 (wrapping, never overflowing).
static int32_t translated_state(int32_t i, int offset) {
    if (i == -1)
        return i;
    return static_cast<int32_t>(static_cast<uint32_t>(i) + static_cast<uint32_t>(offset));
}

// An unset end (-1) stays unset; each set end moves by the offset.
void qel_tpen_transition::translate_ident_etats(int offset) {
    source_ = translated_state(source_, offset);
    target_ = translated_state(target_, offset);
}

void qel_tpen_transition::add_actions(const std::list<int>& a) {
    actions_.insert(actions_.end(), a.begin(), a.end());
}

bool qel_tpen_transition::existe_action(int a) const { return item_in(actions_, a); }

bool qel_tpen_transition::existe_action(const String* action_table, const String& text) const {
    for (int a : actions_)
        if (action_table[a] == text)
            return true;
    return false;
}

void qel_tpen_transition::replace_action(int old_index, int new_index) {
    actions_ = reversed_replacing(actions_, old_index, new_index);
}

void qel_tpen_transition::translate_ident_actions(int offset) {
    actions_ = reversed_translating(actions_, offset);
}

void qel_tpen_transition::modif_coords_point(int n, double x, double y) {
    // points_ holds x, y pairs one after the other, so point n is at positions 2n and 2n + 1.
    // Example: n = 1 on four values changes the third and fourth. A bad n writes a message and
    // changes nothing.
    if (n >= 0 && static_cast<size_t>(n) < points_.size() / 2) {
        auto it = points_.begin();
        std::advance(it, 2 * n);
        *it++ = x;
        *it = y;
        return;
    }
    std::cerr << "probleme dans qel_tpen_transition:: modif_coords_point();" << std::endl;
    std::cerr << "point " << n << " non trouve ..." << std::endl;
}

void qel_tpen_transition::modif_coords_premier_point(double dx, double dy) {
    if (points_.size() < 2)
        return;
    auto it = points_.begin();
    *it++ += dx;
    *it += dy;
}

void qel_tpen_transition::modif_coords_dernier_point(double dx, double dy) {
    if (points_.size() < 2)
        return;
    auto it = points_.end();
    *--it += dy;
    *--it += dx;
}

void qel_tpen_transition::translation_points(double dx, double dy) {
    bool is_x = true;
    for (double& v : points_) {
        // Values alternate x, y; the label moves along with the points.
        v += is_x ? dx : dy;
        is_x = !is_x;
    }
    label_x_ += dx;
    label_y_ += dy;
}

void qel_tpen_transition::add_point(double x, double y) {
    // Points are added only while the list holds at most two values, so a transition gets at most
    // two points (four values).
    if (points_.size() > 2)
        return;
    // both coordinates made, then joined to the list together
    std::list<double> point{x, y};
    // Both values join the list in one splice, so a failure never leaves half a point.
    points_.splice(points_.end(), point);
}

void qel_tpen_transition::aligne_points(const qel_tpen_etat* states) {
    // states must be indexable at source_ and target_.
    if (!states || source_ < 0 || target_ < 0)
        return;
    const double xs = states[source_].ma_posx(), ys = states[source_].ma_posy();
    const double xt = states[target_].ma_posx(), yt = states[target_].ma_posy();
    // m counts values, not points. Example: source (0, 0), target (10, 0) and two points (m = 4)
    // give (2, 0) and (4, 0), at 1/5 and 2/5 of the way. The label then goes to (5, 0.2), because
    // the segment is more horizontal than vertical.
    const double m = static_cast<double>(points_.size());
    int e = 1;
    for (auto it = points_.begin(); it != points_.end(); ++e) {
        *it++ = xs + (xt - xs) * e / (m + 1);
        if (it == points_.end())
            break;
        *it++ = ys + (yt - ys) * e / (m + 1);
    }
    const double mx = (xs + xt) / 2, my = (ys + yt) / 2;
    if (std::fabs(yt - ys) > std::fabs(xt - xs)) {
        label_x_ = mx + 0.2;
        label_y_ = my;
    } else {
        label_x_ = mx;
        label_y_ = my + 0.2;
    }
}

double qel_tpen_transition::posxmax() const {
    // Starting at 0, the result is never negative. The label's width is estimated as the guard's
    // length divided by 3.4. Example: a 17-character guard with label_x_ = 2 gives 7.
    double r = 0;
    bool is_x = true;
    for (double v : points_) {
        if (is_x && v > r)
            r = v;
        is_x = !is_x;
    }
    const double label = label_x_ + static_cast<double>(guard_.size()) / 3.4;
    return label > r ? label : r;
}

double qel_tpen_transition::posymax() const {
    double r = 0;
    bool is_x = true;
    for (double v : points_) {
        if (!is_x && v > r)
            r = v;
        is_x = !is_x;
    }
    // The label's height is taken as 0.5.
    const double label = label_y_ + 0.5;
    return label > r ? label : r;
}

double qel_tpen_transition::posxmin() const {
    // Starting at 1e12, a transition with no points gives label_x_.
    double r = 1e12;
    bool is_x = true;
    for (double v : points_) {
        if (is_x && v < r)
            r = v;
        is_x = !is_x;
    }
    return label_x_ < r ? label_x_ : r;
}

double qel_tpen_transition::posymin() const {
    double r = 1e12;
    bool is_x = true;
    for (double v : points_) {
        if (!is_x && v < r)
            r = v;
        is_x = !is_x;
    }
    return label_y_ < r ? label_y_ : r;
}

int qel_tpen_transition::test_syntaxe_receptivite() const {
    // A "/" gives 1. Otherwise, unequal counts of "(" and ")" give 2, and equal counts give 0.
    // Only the counts are compared, so ")(" passes, while "(a and b" gives 2.
    if (guard_.find('/') != String::npos)
        return 1;
    return char_occurences(guard_, '(') == char_occurences(guard_, ')') ? 0 : 2;
}
