// Syntax checker of blank-separated token expressions.
//
// The user declares operands, prefix operators (arity 1), infix operators
// (arity 2) and bracket pairs, then checks texts one by one. Every token read
// is traced on the error stream as "tok=<token> state=<state>".
#pragma once

#include <cstddef>
#include <list>

#include "Stringpp.h"
#include "list_String.h"
#include "list_int.h"

class expressions_checker {
public:
    expressions_checker();

    // From now on, an undeclared token in operand position is an operand (a
    // number). There is no way back.
    void accept_numbers();
    // Declares an operator: arity 1 prefix, 2 infix, anything else refused
    // wherever it stands. A second declaration keeps the first arity.
    void add_operator(const String& name, int arity);
    // Declares an operand (a variable name or a constant).
    void add_variable(const String& name);
    // Declares a bracket pair; any declared closer ends any declared opener.
    void add_factor(const String& opener, const String& closer);

    // Returns 0 when text is a valid expression, else the error position: 1
    // plus, for every token read up to the failing one, its length plus 1.
    int check(const String& text);
    // Checks one bracket level of text, updating *depth, *error and
    // *position; returns the text after that level.
    String rec_check(const String& text, int* depth, int* error, int* position);

private:
    // Checks the level that starts at byte pos of text and every level it
    // opens; returns the position of the rest after that level.
    std::size_t scan(const String& text, std::size_t pos, int* depth, int* error, int* position);

    int accept_numbers_flag;
    std::list<int> arities;
    std::list<String> operators;
    std::list<String> openers;
    std::list<String> closers;
    std::list<String> operands;
};

// Returns 2 for any text.
int Stringtype(const String& text);
