// text_sink.h: an output stream that writes straight into a string the
// caller owns.
//
// The string's own storage is the stream's buffer: a character written lands
// in its final place, with no chunk copied later, and a string kept from one
// text to the next keeps its capacity.
#ifndef TEXT_SINK_H
#define TEXT_SINK_H

#include <algorithm>
#include <ostream>
#include <streambuf>

#include "Stringpp.h"

class text_sink_buffer : public std::streambuf {
public:
  // Writes after what the string holds.
  explicit text_sink_buffer(String& text) : text_(text), used_(text.size()) { expose(); }
  text_sink_buffer(const text_sink_buffer&) = delete;
  text_sink_buffer& operator=(const text_sink_buffer&) = delete;
  ~text_sink_buffer() override { finish(); }

  // Cuts the string to what was written; writing may go on after.
  void finish() {
    used_ += static_cast<std::size_t>(pptr() - pbase());
    text_.resize(used_);
    setp(nullptr, nullptr);
  }

protected:
  int_type overflow(int_type c) override {
    used_ += static_cast<std::size_t>(pptr() - pbase());
    text_.resize(2 * text_.capacity() + 1);
    expose();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t count = static_cast<std::size_t>(n);
    if (count > static_cast<std::size_t>(epptr() - pptr())) {
      used_ += static_cast<std::size_t>(pptr() - pbase());
      text_.resize(std::max(used_ + count, 2 * text_.capacity()));
      expose();
    }
    traits_type::copy(pptr(), s, count);
    advance(count);
    return n;
  }

private:
  // The free part of the string, from the first unwritten character to its
  // capacity, becomes the put area.
  void expose() {
    text_.resize(std::max(text_.capacity(), used_));
    char* base = text_.data();
    setp(base + used_, base + text_.size());
  }

  // pbump takes an int: a longer step goes in several.
  void advance(std::size_t count) {
    constexpr std::size_t step = 1u << 30;
    for (; count > step; count -= step) pbump(static_cast<int>(step));
    pbump(static_cast<int>(count));
  }

  String& text_;
  std::size_t used_;  // characters written before the put area
};

// An output stream over a text_sink_buffer.
class text_sink : public std::ostream {
public:
  explicit text_sink(String& text) : std::ostream(nullptr), buffer_(text) { rdbuf(&buffer_); }
  void finish() { buffer_.finish(); }

private:
  text_sink_buffer buffer_;
};

#endif
