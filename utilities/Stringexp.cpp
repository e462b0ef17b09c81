// Syntax checker of blank-separated token expressions.
#include "Stringexp.h"

#include <iostream>
#include <vector>

namespace {

enum State { kOperandExpected = 1, kOperatorExpected = 2, kLevelEnd = 3, kError = 4 };

// Writes the trace line of one token.
void trace(const String& token, int state)
{
    std::cerr << "tok=" << token << " state=" << state << std::endl;
}

// True for the tokens that end the text: empty, or the blank that a text of
// blanks only gives.
bool is_end(const String& token) { return token.empty() || token == " "; }

}  // namespace

expressions_checker::expressions_checker() : accept_numbers_flag(0) {}

void expressions_checker::accept_numbers() { accept_numbers_flag = 1; }

void expressions_checker::add_operator(const String& name, int arity)
{
    operators.push_back(name);
    arities.push_back(arity);
}

void expressions_checker::add_variable(const String& name) { operands.push_back(name); }

void expressions_checker::add_factor(const String& opener, const String& closer)
{
    openers.push_back(opener);
    closers.push_back(closer);
}

int expressions_checker::check(const String& text)
{
    int position = 1, depth = 0, error = 0;
    const std::size_t rest = scan(text, 0, &depth, &error, &position);
    return (rest >= text.size() && error == 0 && depth == 0) ? 0 : position;
}

String expressions_checker::rec_check(const String& text, int* depth, int* error, int* position)
{
    const std::size_t rest = scan(text, 0, depth, error, position);
    return rest >= text.size() ? String() : text.substr(rest);
}

// Runs the state machine of each level. An opener starts a nested level; the
// openers of the levels still open wait on a stack, and each is traced (and
// counted in the position) when its nested level ends, as a recursive
// descent would, but without using the call stack.
std::size_t expressions_checker::scan(const String& text, std::size_t pos, int* depth, int* error,
                                      int* position)
{
    std::vector<String> open_levels;
    int state = kOperandExpected;
    for (;;) {
        const String token = next_Stringtoken(text, ' ', pos);
        const int operator_place = item_where(operators, token);
        const bool is_operator = operator_place != 0;
        const int arity = is_operator ? read_number(arities, operator_place) : 0;
        if (state == kOperandExpected) {
            if (is_end(token))
                state = kError;
            else if (item_in(operands, token))
                state = kOperatorExpected;
            else if (is_operator)
                state = arity == 1 ? kOperandExpected : kError;
            else if (item_in(openers, token)) {
                ++*depth;
                open_levels.push_back(token);
                continue;  // traced when its level ends
            } else
                state = accept_numbers_flag ? kOperatorExpected : kError;
        } else {
            if (is_end(token))
                state = kLevelEnd;
            else if (is_operator)
                state = arity == 2 ? kOperandExpected : kError;
            else if (item_in(closers, token)) {
                --*depth;
                state = kLevelEnd;
            } else
                state = kError;
        }
        trace(token, state);
        if (state != kLevelEnd)
            *position += static_cast<int>(token.size()) + 1;
        if (state == kError)
            *error = 1;
        if (state != kLevelEnd && state != kError)
            continue;
        // This level ends: close the enclosing levels that end with it.
        for (;;) {
            if (open_levels.empty())
                return pos;
            const String opener = open_levels.back();
            open_levels.pop_back();
            state = *error ? kError : kOperatorExpected;
            trace(opener, state);
            *position += static_cast<int>(opener.size()) + 1;
            if (state != kError)
                break;
        }
    }
}

int Stringtype(const String&) { return 2; }
