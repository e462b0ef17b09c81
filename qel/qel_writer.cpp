// The qel writer: the file object and each of its elements as qel text,
// in the full header form that the qel reader reads back.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "qel_file_out.h"
#include "qel_norm.h"

namespace {

// Writes a coordinate with 6 significant digits like the stream's default
// notation, but always in positional form (a reader of qel text takes no
// exponent): 1234567 gives 1234570 and 0.00001 gives 0.00001. Zero is
// written 0 (never -0), and a value that is not finite as 0.
void write_coordinate(std::ostream& os, double x) {
    if (!std::isfinite(x) || x == 0) {
        os << '0';
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.5e", x);
    // buffer: [-]d.ddddde(+|-)xx
    const char* p = buffer;
    String out;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    String digits;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (exponent >= 0) {
        const size_t integer_digits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= integer_digits) {
            out += digits;
            out.append(integer_digits - digits.size(), '0');
        } else {
            out.append(digits, 0, integer_digits);
            out.push_back('.');
            out.append(digits, integer_digits, String::npos);
        }
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    }
    os << out;
}

// Names the scanner reads as a keyword when a colon follows them directly.
bool is_keyword_before_colon(const String& w) {
    static const char* const keywords[] = {
        "basic_model", "par_automata_model", "pallido_model", "synccharts_model",
        "vhdl_assign", "c_assign", "nusmv_assign", "lustre_assign", "esterel_assign",
        "NS", "FS", "Name", "Type", "Input", "Sensor", "Output", "Local", "Variable",
        "Action", "Pre", "Star", "Encapsulation", "Run", "Function", "Constant",
        "Transition", "To", "From", "By"};
    for (const char* k : keywords)
        if (w == k)
            return true;
    return false;
}

// True when the scanner reads the text as one word: letters, digits and
// "_", not digits alone.
bool is_scanner_word(const String& w) {
    bool not_digit = false;
    for (char c : w) {
        const bool digit = c >= '0' && c <= '9';
        if (!(digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'))
            return false;
        not_digit = not_digit || !digit;
    }
    return not_digit;
}

// Writes a word followed by ": "; a word that would fuse with the colon into
// a keyword gets a blank before the colon, so that it reads back as a word.
void write_word_colon(std::ostream& os, const String& w) {
    os << w << (is_keyword_before_colon(w) ? " : " : ": ");
}

// Writes a list of signals, separated by "," and a line feed.
void put_signal_list(std::ostream& os, const std::list<qel_declaration_variables>& l) {
    bool first = true;
    for (const auto& v : l) {
        if (!first)
            os << ",\n";
        first = false;
        v.put_qel(os);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Elements

void qel_declaration_variables::put_qel(std::ostream& os) const {
    write_word_colon(os, name_);
    os << type_;
}

void qel_declaration_progs::put_qel(std::ostream& os) const {
    // A run read from the old form "path/file": module may have a file name
    // that is no word (empty, digits, any text after the last "/") and has
    // no signals: it is written back in that form, which splits at the last
    // "/" into the same path and file name.
    if (!is_scanner_word(file_name_) && inputs_.empty() && outputs_.empty() &&
        file_name_.find('/') == String::npos) {
        os << '"' << path_ << '/' << file_name_ << "\": " << module_;
        return;
    }
    os << '"' << path_ << "\": ";
    write_word_colon(os, file_name_);
    write_word_colon(os, module_);
    os << "\nInput:\n";
    put_signal_list(os, inputs_);
    os << ";\nSensor:\n;\nOutput:\n";
    put_signal_list(os, outputs_);
    os << ";\n";
}

void qel_declaration_functions::put_qel(std::ostream& os) const { os << *this; }

void qel_declaration_constants::put_qel(std::ostream& os) const {
    // Values in index order: default, C, VHDL, NuSMV, Lustre, Esterel.
    static const char* const prefixes[nbr_values] = {
        " ", " c_assign: ", " vhdl_assign: ", " nusmv_assign: ", " lustre_assign: ",
        " esterel_assign: "};
    os << type_ << " " << name_;
    for (int k = 0; k < nbr_values; ++k)
        if (!values_[k].empty())
            os << prefixes[k] << '"' << values_[k] << '"';
}

void qel_declaration_pres::put_qel(std::ostream& os) const {
    os << pre_ << " " << actual_ << " " << initial_;
}

void qel_tpen_etat::put_qel(std::ostream& os, const qel_tpen_fichier&) const {
    os << convert_type() << ": \"" << name_ << "\" ";
    write_coordinate(os, x_);
    os << ' ';
    write_coordinate(os, y_);
    os << " : " << run_.ident();
    if (run_.ident() != -1 && !run_.renaming().empty())
        os << " \"" << run_.renaming() << '"';
    os << " : ";
    for (int a : actions_)
        os << a << ' ';
    os << ' ';
}

void qel_tpen_transition::put_qel(std::ostream& os, int model_kind) const {
    os << "From: " << source_ << " To: " << target_;
    if (model_kind == 2 || model_kind == 3)
        os << " Type: " << kind_;
    os << " By:";
    bool is_x = true;
    for (double v : points_) {
        os << (is_x ? ' ' : ',');
        write_coordinate(os, v);
        is_x = !is_x;
    }
    os << " : ";
    write_coordinate(os, label_x_);
    os << ' ';
    write_coordinate(os, label_y_);
    os << ' ' << priority_ << " \"" << guard_ << "\" / ";
    bool first = true;
    for (int a : actions_) {
        if (!first)
            os << ' ';
        first = false;
        os << a;
    }
}

// ---------------------------------------------------------------------------
// The file

namespace {

// Writes ";", a line feed, an empty line, the section keyword and a line feed.
void open_section(std::ostream& os, const char* keyword) { os << ";\n\n" << keyword << "\n"; }

// Writes the entries of a table, each followed by "," unless last, and a line feed.
template <class T, class Write>
void put_entries(std::ostream& os, const std::vector<T>& table, Write write) {
    for (size_t i = 0; i < table.size(); ++i) {
        write(table[i]);
        if (i + 1 < table.size())
            os << ',';
        os << '\n';
    }
}

}  // namespace

bool qel_tpen_fichier::put_qel(std::ostream& os, const String& module) const {
    if (model_ < 0)
        return false;
    static const char* const model_keywords[] = {"basic_model:", "par_automata_model:",
                                                 "pallido_model:", "synccharts_model:"};
    os << "Name: " << module << " : ";
    if (model_ <= 3)
        os << model_keywords[model_];
    else
        os << model_ - 1;  // read back as a number n, which gives the kind n + 1
    os << ";\n\nType:\n";
    put_entries(os, types_, [&](const String& t) { os << t; });
    auto signal = [&](const qel_declaration_variables& v) { v.put_qel(os); };
    open_section(os, "Input:");
    put_entries(os, inputs_, signal);
    open_section(os, "Sensor:");
    put_entries(os, sensors_, signal);
    open_section(os, "Output:");
    put_entries(os, outputs_, signal);
    open_section(os, "Local:");
    put_entries(os, locals_, signal);
    open_section(os, "Variable:");
    put_entries(os, variables_, signal);
    open_section(os, "Run:");
    put_entries(os, runs_, [&](const qel_declaration_progs& p) { p.put_qel(os); });
    open_section(os, "Function:");
    put_entries(os, functions_, [&](const qel_declaration_functions& f) { f.put_qel(os); });
    open_section(os, "Constant:");
    put_entries(os, constants_, [&](const qel_declaration_constants& c) { c.put_qel(os); });
    open_section(os, "Pre:");
    put_entries(os, pres_, [&](const qel_declaration_pres& p) { p.put_qel(os); });
    open_section(os, "Action:");
    put_entries(os, actions_, [&](const String& a) { os << '"' << a << '"'; });
    open_section(os, "Star:");
    put_entries(os, states_, [&](const qel_tpen_etat& s) { s.put_qel(os, *this); });
    open_section(os, "Transition:");
    put_entries(os, transitions_, [&](const qel_tpen_transition& t) { t.put_qel(os, model_); });
    os << ";\n";
    return true;
}

bool qel_tpen_fichier::put_qel(const String& file_name, const String& module) const {
    if (model_ < 0)
        return false;
    file_sink out;
    if (out.open(file_name))
        put_qel(out, module);
    return close_written_file(out, file_name);
}
