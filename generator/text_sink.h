// text_sink.h: an output stream that writes into a string the caller owns.
//
// Characters gather in a fixed buffer that is appended to the string when it
// fills and at finish(); a string kept from one text to the next keeps its
// capacity, so the texts of a run share one allocation.
#ifndef TEXT_SINK_H
#define TEXT_SINK_H

#include <ostream>
#include <streambuf>
#include <vector>

#include "Stringpp.h"

class text_sink_buffer : public std::streambuf {
public:
  // Writes after what the string holds.
  explicit text_sink_buffer(String& text) : text_(text), chunk_(chunk_size) { restart(); }
  text_sink_buffer(const text_sink_buffer&) = delete;
  text_sink_buffer& operator=(const text_sink_buffer&) = delete;
  ~text_sink_buffer() override { finish(); }

  // Moves what was written into the string; writing may go on after.
  void finish() {
    text_.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    restart();
  }

protected:
  int_type overflow(int_type c) override {
    finish();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t count = static_cast<std::size_t>(n);
    if (count > static_cast<std::size_t>(epptr() - pptr())) {
      finish();
      if (count >= chunk_size) {
        text_.append(s, count);
        return n;
      }
    }
    traits_type::copy(pptr(), s, count);
    pbump(static_cast<int>(count));
    return n;
  }

private:
  static constexpr std::size_t chunk_size = 1 << 16;

  void restart() { setp(chunk_.data(), chunk_.data() + chunk_.size()); }

  String& text_;
  std::vector<char> chunk_;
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
