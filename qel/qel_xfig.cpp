// The XFig writer: the drawing of a qel file object as an XFig 3.2 file
// (circles for the states, arrowed polylines for the transitions, text
// objects for names, runs, guards and actions), and the extents of the
// drawing and of its connected components.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

#include "qel_file_out.h"
#include "qel_norm.h"

namespace {

// An XFig coordinate: truncated toward zero, kept within the int range (a
// value that is not a number gives 0).
long long xfig_int(double v) {
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= 2147483647.0)
        return 2147483647;
    if (t <= -2147483648.0)
        return -2147483648LL;
    return static_cast<long long>(t);
}

// The text of an XFig string: a backslash is doubled, control characters
// and bytes above 127 become a backslash and three octal digits; the byte 1,
// which would end the string, has no form of its own and is left out.
String xfig_text(const String& s) {
    String out;
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 1)
            continue;
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 32 || c >= 127) {
            out += '\\';
            out += static_cast<char>('0' + ((c >> 6) & 7));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        } else {
            out += ch;
        }
    }
    return out;
}

// The text of action a, or "?" when a is not an index of the table.
String action_text(const String* actions, int nbr_actions, int a) {
    if (!actions || a < 0 || a >= nbr_actions)
        return "?";
    return actions[a];
}

// The smallest radius of a circle that fig2dev draws: it refuses an
// ellipse whose radii are both below it.
constexpr long long smallest_radius = 5;

const char* const centred_text = "4 1 0 50 -1 0 24 0.0000 4 135 780 ";
const char* const left_text = "4 0 0 50 -1 0 24 0.0000 4 135 780 ";

}  // namespace

void frontieres_corrections(double ox, double oy, double r, double* px, double* py) {
    if (std::fabs(*px - ox) < r / 20) {
        *px = ox;
        *py = *py > oy ? *py - r : *py + r;
    } else if (std::fabs(*py - oy) < r / 20) {
        *px = *px > ox ? *px - r : *px + r;
        *py = oy;
    } else {
        const double a = std::atan((*py - oy) / (*px - ox));
        if (*px > ox) {
            *px -= r * std::cos(a);
            *py -= r * std::sin(a);
        } else {
            *px += r * std::cos(a);
            *py += r * std::sin(a);
        }
    }
}

void qel_tpen_etat::put_xfig(std::ostream& os, const qel_declaration_progs* runs, int nbr_runs,
                             const String* actions, int nbr_actions) const {
    const long long X = xfig_int(1000 * x_), Y = xfig_int(1000 * y_);
    long long R = xfig_int(500 * diameter_);
    long long XE = xfig_int(1000 * x_ + 500 * diameter_);
    // A final state's inner circle lies 100 units inside the outer one; a
    // circle too small for that gets its inner circle at four fifths of its
    // radius, as a state of diameter 1 has. No circle is smaller than
    // fig2dev draws.
    const long long drawn = R;
    long long inner = xfig_int(500 * diameter_ - 100);
    if (kind_ == 2 && inner < smallest_radius) {
        R = std::max(R, smallest_radius + 2);
        inner = std::max(R * 4 / 5, smallest_radius);
    }
    R = std::max(R, smallest_radius);
    if (R != drawn)
        XE = std::min(X + R, 2147483647LL);
    auto circle = [&](long long radius) {
        os << " 1 3 0 1 0 7 50 -1 -1 0.000 1 0.0000 " << X << " " << Y << " " << radius << " "
           << radius << " " << X << " " << Y << " " << XE << " " << Y << "\n";
    };
    circle(R);
    if (kind_ == 2)
        circle(inner);
    os << centred_text << X << " " << xfig_int(1000 * y_ - 500 * diameter_ - 80) << " "
       << xfig_text(name_) << "\\001\n";
    if (run_.ident() != -1) {
        const int r = run_.ident();
        const String module = (runs && r >= 0 && r < nbr_runs) ? runs[r].nom_module() : "?";
        os << centred_text << X << " " << xfig_int((y_ + 0.1) * 1000) << " " << xfig_text(module)
           << "\\001\n";
    }
    int k = 0;
    for (int a : actions_) {
        os << left_text << xfig_int((x_ + 0.9) * 1000) << " "
           << xfig_int(((y_ + 0.1) + 0.3 * k) * 1000) << " "
           << xfig_text(action_text(actions, nbr_actions, a)) << "\\001\n";
        ++k;
    }
}

void qel_tpen_transition::put_xfig(std::ostream& os, const qel_tpen_etat* states, int nbr_states,
                                   const String* actions, int nbr_actions) const {
    const bool has_source = states && source_ >= 0 && source_ < nbr_states;
    const bool has_target = states && target_ >= 0 && target_ < nbr_states;
    std::vector<double> xs, ys;
    if (has_source) {
        xs.push_back(states[source_].ma_posx());
        ys.push_back(states[source_].ma_posy());
    }
    bool is_x = true;
    for (double v : points_) {
        (is_x ? xs : ys).push_back(v);
        is_x = !is_x;
    }
    if (xs.size() > ys.size())  // an odd list: its last x has no y
        xs.pop_back();
    if (has_target) {
        xs.push_back(states[target_].ma_posx());
        ys.push_back(states[target_].ma_posy());
    }
    const size_t n = xs.size();
    if (n == 0)
        return;
    if (n >= 2) {
        if (has_source)
            frontieres_corrections(xs[1], ys[1], states[source_].mon_diametre() / 2, &xs[0],
                                   &ys[0]);
        if (has_target)
            frontieres_corrections(xs[n - 2], ys[n - 2], states[target_].mon_diametre() / 2,
                                   &xs[n - 1], &ys[n - 1]);
    }
    std::vector<long long> X(n), Y(n);
    bool has_length = false;
    for (size_t i = 0; i < n; ++i) {
        X[i] = xfig_int(1000 * xs[i]);
        Y[i] = xfig_int(1000 * ys[i]);
        has_length = has_length || X[i] != X[0] || Y[i] != Y[0];
    }
    // A line of one point (or of points that all coincide, such as a
    // self-loop without bend points) has no direction: it gets no arrow.
    os << "2 1 0 1 0 7 50 -1 -1 0.000 0 0 -1 " << (has_length ? 1 : 0) << " 0 " << n << "\n";
    if (has_length)
        os << "        1 1 1.00 120.00 240.00\n";
    os << "         ";
    for (size_t i = 0; i < n; ++i)
        os << X[i] << " " << Y[i] << " ";
    os << "\n";

    os << left_text << xfig_int(1000 * label_x_) << " " << xfig_int((label_y_ + 0.5) * 1000) << " ";
    String text;
    if (priority_ == -1)
        text = "<other> ";
    else if (priority_ != 0)
        text = "<" + std::to_string(priority_) + "> ";
    text += guard_;
    if (!actions_.empty()) {
        text += "/";
        bool first = true;
        for (int a : actions_) {
            if (!first)
                text += ",";
            first = false;
            text += action_text(actions, nbr_actions, a);
        }
    }
    os << xfig_text(text) << "\\001";
}

bool qel_tpen_fichier::put_xfig(const String& file_name, const String&) const {
    file_sink out;
    out.open(file_name);
    out << "#FIG 3.2\nLandscape\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n";
    for (const qel_tpen_etat& s : states_) {
        s.put_xfig(out, runs_.data(), nbr_progs_externes(), actions_.data(), nbr_actions());
        out << "\n";
    }
    for (const qel_tpen_transition& t : transitions_) {
        t.put_xfig(out, states_.data(), nbr_etats(), actions_.data(), nbr_actions());
        out << "\n";
    }
    return close_written_file(out, file_name);
}

// ---------------------------------------------------------------------------
// Extents

double qel_tpen_fichier::largueur_max() const {
    double m = 0;
    for (const qel_tpen_etat& s : states_)
        if (s.ma_posx() > m)
            m = s.ma_posx();
    return m + 10.0;
}

double qel_tpen_fichier::hauteur_max() const {
    double m = 0;
    for (const qel_tpen_etat& s : states_)
        if (s.ma_posy() > m)
            m = s.ma_posy();
    return m;
}

int qel_tpen_fichier::nombre_SC() const { return static_cast<int>(components_.size()); }

std::list<int> qel_tpen_fichier::SC_liste_etats(int n) const {
    if (n < 0)
        return {};
    for (const std::list<int>& component : components_)
        if (n-- == 0)
            return component;
    return {};
}

namespace {

// One extent per component: starting from `start`, `better` picks between
// the current value and each state's value (`of_state`) and each value of a
// transition that touches the component (`of_transition`).
template <class Better, class OfState, class OfTransition>
std::list<double> extents(const std::list<std::list<int>>& components,
                          const std::vector<qel_tpen_etat>& states,
                          const std::vector<qel_tpen_transition>& transitions, double start,
                          Better better, OfState of_state, OfTransition of_transition) {
    std::list<double> result;
    const int n = static_cast<int>(states.size());
    for (const std::list<int>& component : components) {
        double e = start;
        for (int s : component)
            if (s >= 0 && s < n)
                e = better(e, of_state(states[static_cast<size_t>(s)]));
        for (const qel_tpen_transition& t : transitions)
            if (item_in(component, t.mon_ident_etat_amont()) ||
                item_in(component, t.mon_ident_etat_aval()))
                e = better(e, of_transition(t));
        result.push_back(e);
    }
    return result;
}

double larger(double a, double b) { return b > a ? b : a; }
double smaller(double a, double b) { return b < a ? b : a; }

}  // namespace

std::list<double> qel_tpen_fichier::SC_xmax() const {
    return extents(
        components_, states_, transitions_, 0, larger,
        [](const qel_tpen_etat& s) { return s.ma_posx() + s.mon_diametre() / 2 + 0.5; },
        [](const qel_tpen_transition& t) { return t.posxmax() + 0.5; });
}

std::list<double> qel_tpen_fichier::SC_ymax() const {
    return extents(
        components_, states_, transitions_, 0, larger,
        [](const qel_tpen_etat& s) { return s.ma_posy() + s.mon_diametre() / 2 + 0.5; },
        [](const qel_tpen_transition& t) { return t.posymax() + 0.5; });
}

std::list<double> qel_tpen_fichier::SC_xmin() const {
    return extents(
        components_, states_, transitions_, 1e12, smaller,
        [](const qel_tpen_etat& s) { return s.ma_posx() - s.mon_diametre() / 2 - 0.5; },
        [](const qel_tpen_transition& t) { return t.posxmin() - 0.5; });
}

std::list<double> qel_tpen_fichier::SC_ymin() const {
    return extents(
        components_, states_, transitions_, 1e12, smaller,
        [](const qel_tpen_etat& s) { return s.ma_posy() - s.mon_diametre() / 2 - 0.5; },
        [](const qel_tpen_transition& t) { return t.posymin() - 0.5; });
}
