// qel_identifiers.h: the names of a qel automaton as the Esterel and qv
// writers write them.
//
// A state name is free text (any character but the double quote), so it is
// written under an identifier made from it: characters that the language
// does not take become underscores, and a numeric suffix keeps two states
// apart. Names that are already legal and unique keep their text. Signal
// names and the module name are written as they are, and a writer refuses
// a file where one of them is not an identifier of its language.
#ifndef QEL_IDENTIFIERS_H
#define QEL_IDENTIFIERS_H

#include <set>
#include <vector>

#include "Stringpp.h"

enum class qel_language { esterel, qv };

// Whether the text is an identifier of the language that is none of its
// reserved words (nor of the words the writer itself writes).
bool qel_identifier(qel_language language, const String& text);

// The identifier of every state, by state index, from their printable
// names. In Esterel a state X is written as the signal "start_" X, which
// must differ from every name of `signals`; in qv the identifier is the
// state's own name.
std::vector<String> qel_state_identifiers(qel_language language,
                                          const std::vector<String>& names,
                                          const std::set<String>& signals);

#endif
