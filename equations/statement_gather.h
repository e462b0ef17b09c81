// statement_gather.h: the node statements of one equation, gathered in
// memory on their way to a target's stream.
//
// The per-node emitters flush every statement line they write. Written
// straight into a file, that is one system call per node; the writers hand
// them this stream instead, whose destination is a text kept from equation
// to equation, and write the equation's statements on in one piece.
#ifndef STATEMENT_GATHER_H
#define STATEMENT_GATHER_H

#include <memory>
#include <ostream>
#include <streambuf>

#include "Bddexpression.h"
#include "Stringpp.h"
#include "scratch_lease.h"

namespace statement_gather {

class text_buffer : public std::streambuf {
public:
  String text;

protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) text += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text.append(s, static_cast<size_t>(n));
    return n;
  }
};

// The stream and its text, kept by a forest from equation to equation. A
// failure of the text (memory refused) is thrown on to the emitter rather
// than kept in the stream's state, which would drop the rest of the
// statements without a word.
struct gathered {
  text_buffer buffer;
  std::ostream stream{&buffer};
  gathered() { stream.exceptions(std::ios::badbit); }
};

}  // namespace statement_gather

// Runs emit(o) on a stream gathering what it writes, then writes that on to
// out. The stream is the one that `kept` holds, lent to this call: an emit
// that gathers in turn gathers on a stream of its own.
template <class Emit>
void Emit_gathered(std::unique_ptr<statement_gather::gathered, forest_scratch_free>& kept,
                   std::ostream& out, Emit emit) {
  scratch_lease<statement_gather::gathered, forest_scratch_free> g(kept);
  g->buffer.text.clear();
  g->stream.clear();
  emit(g->stream);
  out.write(g->buffer.text.data(), static_cast<std::streamsize>(g->buffer.text.size()));
}

#endif
