// Consistency checks of the declarations of a qel file object: the runs
// against the qel files that define them, names declared in two signal
// families, and the pres against their signals and initial constants.
#include <memory>

#include "parse_qel.h"
#include "qel_norm.h"

namespace {

// Double quote put around names, types and paths in the report texts.
const char dq = '"';

// "Input: " or "Output: ", the quoted name, " with type " and the quoted-open type.
String signal_text(const char* kind, const qel_declaration_variables& v) {
    // The closing quote after the type is left to the caller, which appends dq. For example, kind
    // "Input: ", name a and type bool give `Input: "a" with type "bool`, and the caller adds the
    // final quote.
    return String(kind) + dq + v.nom() + dq + " with type " + dq + v.typev();
}

// Linear search with the declarations' operator==, which needs both name and type to match. A
// signal of the same name but another type counts as absent.
bool has_equal(const std::vector<qel_declaration_variables>& table,
               const qel_declaration_variables& v) {
    for (const auto& e : table)
        if (e == v)
            return true;
    return false;
}

// Same search over a list, the form in which a run keeps the signals it declares.
bool has_equal(const std::list<qel_declaration_variables>& list,
               const qel_declaration_variables& v) {
    for (const auto& e : list)
        if (e == v)
            return true;
    return false;
}

// Compares the signals a run declares with those its module's file declares
// (table, table count); appends the findings and clears ok on any.
void compare_signals(const char* kind, const std::list<qel_declaration_variables>& declared,
                     const std::vector<qel_declaration_variables>& defined, const String& path,
                     String& report, int& ok) {
    // With a non-empty module table the check runs both ways. A signal whose name matches but
    // whose type differs is reported twice: once as not defined as such, once as defined only in
    // the file.
    if (!defined.empty()) {
        for (const auto& x : declared)
            if (!has_equal(defined, x)) {
                report += signal_text(kind, x) + dq + "\n is not defined as such in file:\n" + dq +
                          path + dq + "\n\n";
                ok = 0;
            }
        for (const auto& y : defined)
            if (!has_equal(declared, y)) {
                report += signal_text(kind, y) + dq + "\n is defined only in file:\n" + dq + path +
                          dq + ":\n\n";
                ok = 0;
            }
    } else if (!declared.empty()) {
        ok = 0;
        for (const auto& x : declared)
            report += signal_text(kind, x) + dq + "\n is not defined in file:\n" + dq + path + dq +
                      "\n\n";
    }
}

// The table of a module's file as a vector (count entries of the live table).
std::vector<qel_declaration_variables> table_of(qel_declaration_variables* table, int count) {
    // A null table or a count of zero or less gives an empty vector, which sends compare_signals
    // to its empty-table branch. Otherwise count entries are copied from the table.
    if (!table || count <= 0)
        return {};
    return std::vector<qel_declaration_variables>(table, table + count);
}

}  // namespace

// The report is emptied first. The result is 1 when every run matches its module file and 0
// otherwise. An undefined model (-1) returns 0 at once, with a fixed message and no run checked.
int qel_tpen_fichier::test_external_progs_io(String& report) const {
    report = "";
    int ok = 1;
    if (model_ == -1) {
        report = "Automaton Model undefined ...";
        return 0;
    }
    for (const qel_declaration_progs& run : runs_) {
        // For example, chemin "lib" and nom_fichier "counter" give "lib/counter.qel".
        const String path = run.chemin() + "/" + run.nom_fichier() + ".qel";
        // Each module file is read with the full reader, so it prints "reading" on stdout and
        // writes its own .log. The unique_ptr frees the module at the end of each pass.
        std::unique_ptr<qel_tpen_fichier> module(parse(path));
        if (!module) {
            report += String("used file ") + dq + path + dq + "\nto define " + dq +
                      run.nom_module() + dq + " run\nnot found or unreadable...\n\n";
            ok = 0;
            // A module that cannot be read does not stop the loop, so one report lists every run.
            continue;
        }
        // The run's inputs are compared with the module's inputs, and its outputs with the
        // module's outputs.
        compare_signals("Input: ", run.my_inputs_list(),
                        table_of(module->ma_table_inputs(), module->nbr_inputs()), path, report,
                        ok);
        compare_signals("Output: ", run.my_outputs_list(),
                        table_of(module->ma_table_outputs(), module->nbr_outputs()), path, report,
                        ok);
    }
    // The hint is appended once, after all runs, when any finding was made.
    if (ok == 0)
        report += "You have to probably update the IO/Run section ...";
    return ok;
}

// Unlike test_external_progs_io, an undefined model returns 1 here, with an empty report.
int qel_tpen_fichier::test_exclusion_ES_et_coherence_type_definition_pre(String& report) const {
    report = "";
    int ok = 1;
    if (model_ == -1)
        return 1;

    // The six families, each with the names it declares.
    std::vector<String> pre_names;
    for (const auto& p : pres_)
        pre_names.push_back(p.prename());
    // Only names are taken, so the exclusion check ignores types.
    auto names = [](const std::vector<qel_declaration_variables>& t) {
        std::vector<String> n;
        for (const auto& v : t)
            n.push_back(v.nom());
        return n;
    };
    struct Family {
        std::vector<String> names;
        const char* word;  // in "is defined as <first> and <second>"
        // The two words differ only for variables: "variables" when that family comes first in the
        // message, "variable" when it comes second.
        const char* first_word;
    };
    const Family families[] = {
        {names(inputs_), "input", "input"},     {names(outputs_), "output", "output"},
        {names(locals_), "local", "local"},     {names(variables_), "variable", "variables"},
        {names(sensors_), "sensor", "sensor"}, {pre_names, "pre", "pre"},
    };
    const int nbr_families = 6;
    // Each pair of families is checked once, with g after f. A name that is both input and output
    // gives one line, "input and output". A name in three families gives three lines. A name
    // repeated within one family is not reported.
    for (int f = 0; f < nbr_families; ++f)
        for (const String& name : families[f].names)
            for (int g = f + 1; g < nbr_families; ++g)
                for (const String& other : families[g].names)
                    if (name == other) {
                        report += String("\nSignal ") + dq + name + dq + " is defined as " +
                                  families[f].first_word + " and " + families[g].word;
                        ok = 0;
                    }

    // Pres: the signal followed is searched among the inputs, the locals,
    // then the outputs.
    std::vector<const qel_declaration_variables*> searched;
    // The search order is inputs, locals, then outputs, and the first match wins. A name that is
    // both input and output takes the input's type.
    for (const auto* table : {&inputs_, &locals_, &outputs_})
        for (const auto& v : *table)
            searched.push_back(&v);
    for (const qel_declaration_pres& p : pres_) {
        const String P = p.prename(), S = p.actualname(), C = p.initialname();
        const qel_declaration_variables* signal = nullptr;
        for (const auto* v : searched)
            if (v->nom() == S) {
                signal = v;
                break;
            }
        // A pre whose signal is not found among inputs, locals or outputs is skipped without a
        // finding.
        if (!signal)
            continue;
        if (signal->typev() == "pure") {
            // "---" is the initial that the two-argument pre constructor gives, so a pure signal's
            // pre must have no constant.
            if (C != "---") {
                report += String("\nSignal ") + dq + S + dq +
                          " is a pure signal: no constant have to be associated to the signal " +
                          dq + P + dq;
                ok = 0;
            }
            continue;
        }
        // The constant is looked up by name, and the first match is used.
        const qel_declaration_constants* constant = nullptr;
        for (const auto& c : constants_)
            if (c.name() == C) {
                constant = &c;
                break;
            }
        if (constant) {
            if (constant->typev() != signal->typev()) {
                report += String("\nAbout the pre signal ") + dq + P + dq + ": Type " + dq +
                          constant->typev() + dq + " of the constant " + dq + C + dq +
                          " is not corresponding with the type " + dq + signal->typev() + dq +
                          " of the signal " + dq + S + dq;
                ok = 0;
            }
        } else {
            // With no constant of that name, either the constant is missing or the signal should
            // have been pure; the message names both.
            report += String("\nUndefined constant about pre signal ") + dq + P + dq +
                      " or signal " + dq + S + dq + " should be pure";
            ok = 0;
        }
    }
    return ok;
}
