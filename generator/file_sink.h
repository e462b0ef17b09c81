// file_sink.h: an output stream into a file that is overwritten in place.
//
// The file is not truncated when it is opened: its old contents are written
// over and only the tail past the new end is cut off when the stream is
// closed. A truncation on opening would first make the kernel drop the old
// pages, waiting for those still being written to the disk, which is what a
// tool run again and again on the same netlist meets at every run.
#ifndef FILE_SINK_H
#define FILE_SINK_H

#include <memory>
#include <ostream>
#include <streambuf>

#include "Stringpp.h"

class file_sink_buffer : public std::streambuf {
public:
  file_sink_buffer();
  file_sink_buffer(const file_sink_buffer&) = delete;
  file_sink_buffer& operator=(const file_sink_buffer&) = delete;
  ~file_sink_buffer() override;

  // Opens (or creates) the file for writing; whether it could.
  bool open(const String& name);
  // Writes what is buffered, cuts the old tail off and closes the file;
  // whether every byte was written. A stream that was never opened is not
  // closed without fault.
  bool close();

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

private:
  static constexpr std::size_t buffer_size = std::size_t(1) << 18;
  bool write_all(const char* s, std::size_t n);
  bool drain();

  std::unique_ptr<char[]> buffer_;
  int fd_ = -1;
  long long written_ = 0;
  bool failed_ = false;
};

class file_sink : public std::ostream {
public:
  file_sink() : std::ostream(nullptr) { rdbuf(&buffer_); }
  bool open(const String& name) { return buffer_.open(name); }
  bool close() { return buffer_.close(); }

private:
  file_sink_buffer buffer_;
};

#endif
