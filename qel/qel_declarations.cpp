// The declaration element classes of a qel file: constants, functions,
// runs, signals and variables, pres and run instances.
#include <iostream>

#include "qel_norm.h"

// ---------------------------------------------------------------------------
// qel_declaration_variables

qel_declaration_variables::qel_declaration_variables() : type_("?"), name_("?") {}

// Both pointers are dereferenced and their strings copied, so neither may be null.
qel_declaration_variables::qel_declaration_variables(const String* type, const String* name)
    : type_(*type), name_(*name) {}

qel_declaration_variables::qel_declaration_variables(const String& type, const String& name)
    : type_(type), name_(name) {}

// Name and type must both match. The consistency checks rely on this when they compare run and
// module signals.
bool qel_declaration_variables::operator==(const qel_declaration_variables& o) const {
    return type_ == o.type_ && name_ == o.name_;
}

bool qel_declaration_variables::operator!=(const qel_declaration_variables& o) const {
    return !(*this == o);
}

// Orders by name, then by type, using the same two fields as ==. For example, ("int","a") comes
// before ("bool","b"), and for name "a", type "bool" comes before "int".
bool qel_declaration_variables::operator<(const qel_declaration_variables& o) const {
    if (name_ != o.name_)
        return name_ < o.name_;
    return type_ < o.type_;
}

// Written as "name : type".
std::ostream& operator<<(std::ostream& os, const qel_declaration_variables& v) {
    return os << v.nom() << " : " << v.typev();
}

// ---------------------------------------------------------------------------
// qel_declaration_constants

qel_declaration_constants::qel_declaration_constants() : type_("?"), name_("?") {}

qel_declaration_constants::qel_declaration_constants(const String& type, const String& name)
    : type_(type), name_(name) {}

// Exactly nbr_values strings are read from values, so the array must hold that many.
qel_declaration_constants::qel_declaration_constants(const String& type, const String& name,
                                                     const String values[nbr_values])
    : type_(type), name_(name) {
    for (int k = 0; k < nbr_values; ++k)
        values_[k] = values[k];
}

qel_declaration_constants::qel_declaration_constants(const String* type, const String* name,
                                                     const String* values)
    : qel_declaration_constants(*type, *name, values) {}

// Each pair is (slot index, text). Indices outside [0, nbr_values) are dropped without a message,
// and a later pair for the same slot overwrites an earlier one.
qel_declaration_constants::qel_declaration_constants(
    const String* type, const String* name, const std::list<std::pair<int, String>>* assignments)
    : type_(*type), name_(*name) {
    for (const auto& a : *assignments)
        if (a.first >= 0 && a.first < nbr_values)
            values_[a.first] = a.second;
}

// Two constants are equal only when type, name and every value slot match.
bool qel_declaration_constants::operator==(const qel_declaration_constants& o) const {
    if (type_ != o.type_ || name_ != o.name_)
        return false;
    for (int k = 0; k < nbr_values; ++k)
        if (values_[k] != o.values_[k])
            return false;
    return true;
}

bool qel_declaration_constants::operator!=(const qel_declaration_constants& o) const {
    return !(*this == o);
}

String qel_declaration_constants::value(int k) const {
    if (k < 0 || k >= nbr_values) {
        std::cerr << "internal error in qel_declaration_constants::value(int)! " << std::endl;
        return "???";
    }
    return values_[k];
}

void qel_declaration_constants::value(int k, const String& v) {
    // An out-of-range index writes a message on stderr and leaves every slot unchanged.
    if (k < 0 || k >= nbr_values) {
        std::cerr << "internal error in qel_declaration_constants::value(int,String)! "
                  << std::endl;
        return;
    }
    values_[k] = v;
}

std::ostream& operator<<(std::ostream& os, const qel_declaration_constants& c) {
    // There is one label per value slot, in slot order. Slot 0 is written after " = ", slot 1
    // after " c= ", and so on, each value in double quotes after the type and name.
    static const char* const labels[qel_declaration_constants::nbr_values] = {
        " = ", " c= ", " vhdl= ", " nusmv= ", " lustre= ", " esterel= "};
    os << c.typev() << " " << c.name();
    for (int k = 0; k < qel_declaration_constants::nbr_values; ++k)
        os << labels[k] << '"' << c.value(k) << '"';
    return os;
}

// ---------------------------------------------------------------------------
// qel_declaration_functions

qel_declaration_functions::qel_declaration_functions() : name_("?"), result_("?") {}

qel_declaration_functions::qel_declaration_functions(const String& result, const String& name,
                                                     const std::list<String>& arguments)
    : name_(name), result_(result), arguments_(arguments) {}

// All three pointers are dereferenced, and the argument list is copied.
qel_declaration_functions::qel_declaration_functions(const String* result, const String* name,
                                                     const std::list<String>* arguments)
    : name_(*name), result_(*result), arguments_(*arguments) {}

bool qel_declaration_functions::operator==(const qel_declaration_functions& o) const {
    // Argument types are compared in order, so the same types in another order differ.
    return name_ == o.name_ && result_ == o.result_ && arguments_ == o.arguments_;
}

bool qel_declaration_functions::operator!=(const qel_declaration_functions& o) const {
    return !(*this == o);
}

// Writes "result name(" the argument types separated by "," ")".
static void write_function(std::ostream& os, const qel_declaration_functions& f) {
    os << f.result() << " " << f.name() << "(";
    bool first = true;
    for (const String& a : f.arguments()) {
        if (!first)
            os << ",";
        first = false;
        os << a;
    }
    os << ")";
}

std::ostream& operator<<(std::ostream& os, const qel_declaration_functions& f) {
    write_function(os, f);
    return os;
}

// ---------------------------------------------------------------------------
// qel_declaration_progs

qel_declaration_progs::qel_declaration_progs() : module_("?"), file_name_("?"), path_("?") {}

// Dereferences all six pointers and delegates to the reference constructor.
qel_declaration_progs::qel_declaration_progs(const String* path, const String* file_name,
                                             const String* module,
                                             const std::list<qel_declaration_variables>* inputs,
                                             const std::list<qel_declaration_variables>* sensors,
                                             const std::list<qel_declaration_variables>* outputs)
    : qel_declaration_progs(*path, *file_name, *module, *inputs, *sensors, *outputs) {}

qel_declaration_progs::qel_declaration_progs(const String& path, const String& file_name,
                                             const String& module,
                                             const std::list<qel_declaration_variables>& inputs,
                                             const std::list<qel_declaration_variables>& sensors,
                                             const std::list<qel_declaration_variables>& outputs)
    : module_(module), file_name_(file_name), path_(path), inputs_(inputs), sensors_(sensors),
      outputs_(outputs) {}

// The signal lists are not compared. Two runs with the same path, file and module are equal even
// when they declare different inputs or outputs.
bool qel_declaration_progs::operator==(const qel_declaration_progs& o) const {
    return path_ == o.path_ && file_name_ == o.file_name_ && module_ == o.module_;
}

bool qel_declaration_progs::operator!=(const qel_declaration_progs& o) const {
    return !(*this == o);
}

// Written as "path: file: module".
std::ostream& operator<<(std::ostream& os, const qel_declaration_progs& p) {
    return os << p.chemin() << ": " << p.nom_fichier() << ": " << p.nom_module();
}

// ---------------------------------------------------------------------------
// qel_declaration_pres

qel_declaration_pres::qel_declaration_pres() = default;

qel_declaration_pres::qel_declaration_pres(const String& pre, const String& actual,
                                           const String& initial)
    : pre_(pre), actual_(actual), initial_(initial) {}

// The initial "---" marks a pre with no constant;
// test_exclusion_ES_et_coherence_type_definition_pre requires it for pure signals.
qel_declaration_pres::qel_declaration_pres(const String* pre, const String* actual)
    : pre_(*pre), actual_(*actual), initial_("---") {}

qel_declaration_pres::qel_declaration_pres(const String* pre, const String* actual,
                                           const String* initial)
    : pre_(*pre), actual_(*actual), initial_(*initial) {}

bool qel_declaration_pres::operator==(const qel_declaration_pres& o) const {
    return pre_ == o.pre_ && actual_ == o.actual_ && initial_ == o.initial_;
}

bool qel_declaration_pres::operator!=(const qel_declaration_pres& o) const {
    return !(*this == o);
}

// Each field is followed by a space, the last one included.
std::ostream& operator<<(std::ostream& os, const qel_declaration_pres& p) {
    return os << p.prename() << " " << p.actualname() << " " << p.initialname() << " ";
}

// ---------------------------------------------------------------------------
// qel_run_instance

qel_run_instance::qel_run_instance() : ident_(-1) {}

qel_run_instance::qel_run_instance(int ident, const String& renaming)
    : ident_(ident), renaming_(renaming) {}

bool qel_run_instance::operator==(const qel_run_instance& o) const {
    return ident_ == o.ident_ && renaming_ == o.renaming_;
}

bool qel_run_instance::operator!=(const qel_run_instance& o) const { return !(*this == o); }

// Looks at the first whole-word occurrence of the formal name only: the
// actual name is the text between the comma (or the start) before the
// nearest backslash before it and that backslash.
String qel_run_instance::renaming_signal(const String& formal) const {
    // The renaming holds entries of the form actual\formal separated by commas. For example, in
    // "u\a,v\b", formal b matched at index 6 gives a backslash at 5, a comma at 3, and the result
    // "v".
    const String& r = renaming_;
    int p = find_token(r, formal);
    // A match position of zero or less gives the formal name back unchanged.
    if (p <= 0)
        return formal;
    // Scans back from the match to the nearest backslash. Reaching index 0 without one returns the
    // formal name.
    while (p > 0 && r[static_cast<size_t>(p)] != '\\')
        --p;
    if (p == 0)
        return formal;
    const int backslash = p;
    // Scans further back to a comma. Without one, the actual name starts at index 0, as for "a" in
    // "u\a,v\b", which gives "u".
    while (p > 0 && r[static_cast<size_t>(p)] != ',')
        --p;
    if (r[static_cast<size_t>(p)] == ',')
        ++p;
    return r.substr(static_cast<size_t>(p), static_cast<size_t>(backslash - p));
}

// Written as "ident renaming ", with a trailing space.
std::ostream& operator<<(std::ostream& os, const qel_run_instance& r) {
    return os << r.ident() << " " << r.renaming() << " ";
}
