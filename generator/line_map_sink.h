// line_map_sink.h: an output stream that rewrites lines on their way to
// another stream.
#ifndef LINE_MAP_SINK_H
#define LINE_MAP_SINK_H

#include <exception>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "Stringpp.h"

// An output stream that passes each line written to it through f(line,
// text), f appending the line's new form (without its end) to the text, and
// writes the result on to another stream in pieces of about 64 KiB: a body
// rewritten line by line is never held whole. A last line without an end
// keeps none.
template <class F>
class line_map_buffer : public std::streambuf {
public:
  line_map_buffer(std::ostream& to, F f) : to_(to), f_(f) { text_.reserve(piece_size + 4096); }
  line_map_buffer(const line_map_buffer&) = delete;
  line_map_buffer& operator=(const line_map_buffer&) = delete;
  // A stream that an exception leaves part-way is not finished: its text
  // is abandoned.
  ~line_map_buffer() override {
    if (std::uncaught_exceptions() <= unwinding_) finish();
  }

  // Maps the last line, if it has no end yet, and writes what is left.
  void finish() {
    if (!line_.empty()) {
      f_(std::string_view(line_), text_);
      line_.clear();
    }
    flush_text();
  }

protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char ch = traits_type::to_char_type(c);
      xsputn(&ch, 1);
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::string_view rest(s, static_cast<std::size_t>(n));
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
      if (line_.empty()) {
        f_(rest.substr(0, end), text_);  // a whole line: no copy
      } else {
        line_.append(rest.data(), end);
        f_(std::string_view(line_), text_);
        line_.clear();
      }
      text_ += '\n';
      if (text_.size() >= piece_size) flush_text();
    }
    line_.append(rest.data(), rest.size());
    return n;
  }

private:
  static constexpr std::size_t piece_size = 1 << 16;

  void flush_text() {
    to_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

  std::ostream& to_;
  F f_;
  int unwinding_ = std::uncaught_exceptions();
  String line_;  // the start of a line whose end has not come yet
  String text_;  // mapped lines not yet written on
};

// An output stream over a line_map_buffer. A failure of the buffer (memory
// refused) is thrown on to the writer rather than kept in the stream's
// state, which would drop the rest of the text without a word.
template <class F>
class line_map_sink : public std::ostream {
public:
  line_map_sink(std::ostream& to, F f) : std::ostream(nullptr), buffer_(to, f) {
    rdbuf(&buffer_);
    exceptions(std::ios::badbit);
  }
  void finish() { buffer_.finish(); }

private:
  line_map_buffer<F> buffer_;
};

#endif
