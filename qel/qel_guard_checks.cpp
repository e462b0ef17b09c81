// Guard checks of a qel file object: the well-formedness of one guard text,
// and the completeness and determinism of the guards of every state, worked
// out with BDDs.
#include <set>

#include "Stringexp.h"
#include "qel_norm.h"

namespace {

// The comparison operators of two characters. The tokenizer of the checker
// cuts them in two, so each is replaced, before the check, by one word that
// stands for all of them and that the guard does not hold.
const char* const two_character_operators[] = {">=", "<=", "==", "!="};

// A word of the form "cmp_" followed by digits that is neither part of the
// text nor one of the declared names.
String comparison_stand_in(const String& text, const std::set<String>& names) {
    String word = "cmp_0";
    for (int n = 1; contains(text, word) || names.count(word); ++n)
        word = "cmp_" + std::to_string(n);
    return word;
}

}  // namespace

bool qel_tpen_fichier::expression_valide(const String& guard) const {
    expressions_checker checker;
    checker.accept_numbers();
    static const std::pair<const char*, int> operators[] = {
        {"+", 2},  {"or", 2}, {"OR", 2}, {"*", 2},  {"and", 2}, {"AND", 2}, {"!", 1}, {"not", 1},
        {"NOT", 1}, {">", 2}, {">=", 2}, {"<", 2},  {"<=", 2},  {"==", 2},  {"!=", 2}};
    for (const auto& o : operators)
        checker.add_operator(o.first, o.second);
    checker.add_factor("(", ")");
    checker.add_factor("[", "]");
    std::set<String> names;
    for (const auto& v : inputs_) {
        checker.add_variable(v.nom());
        names.insert(v.nom());
    }
    for (const auto& v : locals_) {
        checker.add_variable(v.nom());
        names.insert(v.nom());
    }
    for (const auto& p : pres_) {
        checker.add_variable(p.prename());
        names.insert(p.prename());
    }
    checker.add_variable("1");
    checker.add_variable("0");
    checker.add_variable("tick");

    String text = guard;
    bool has_comparison = false;
    for (const char* op : two_character_operators)
        has_comparison = has_comparison || contains(text, op);
    if (has_comparison) {
        const String stand_in = comparison_stand_in(text, names);
        checker.add_operator(stand_in, 2);
        for (const char* op : two_character_operators)
            text = substitute_string(text, op, " " + stand_in + " ");
    }
    return checker.check(text) == 0;
}
