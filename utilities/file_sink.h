// file_sink.h: an output stream into a file that is replaced whole.
//
// The text goes to a new file beside the target, named ".<name>.XXXXXX" and
// created afresh (never one that stood there), and that file is renamed
// over the target only once every byte of it is written and the file
// closed. A run that stops part-way, by an error, an exception, a limit or
// a kill, leaves the old file as it was: at worst a file of that hidden
// name stays beside it.
//
// A link standing at the target's name is followed: the file it names is
// replaced, beside that file (or, where a caller asks, the link itself is
// replaced). A target that is neither a regular file nor a link (a device,
// a pipe) is written in place: there is nothing to replace.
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
  // A file neither committed nor discarded is discarded.
  ~file_sink_buffer() override;

  enum class links { followed, replaced };
  // Creates the new file beside `name`; whether it could. A target that
  // exists and may not be written (its mode, a folder) cannot.
  bool open(const String& name, links at_name = links::followed);
  // Writes what is buffered and closes the new file; whether every byte
  // was written. On failure the new file is removed. A stream that was
  // never opened is not finished without fault.
  bool finish();
  // Renames the finished file over the target; whether it could (the new
  // file is removed when not).
  bool commit();
  // finish() then commit().
  bool close() { return finish() && commit(); }
  // Removes the new file, however far it got; the target stays as it was.
  void discard();

  // The new file's path while it exists (empty otherwise); stable until
  // commit() or discard().
  const char* temporary_path() const { return temporary_.c_str(); }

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
  String target_;
  String temporary_;  // empty when the target is written in place
  bool finished_ = false;
  bool failed_ = false;
};

class file_sink : public std::ostream {
public:
  file_sink() : std::ostream(nullptr) { rdbuf(&buffer_); }
  using links = file_sink_buffer::links;
  bool open(const String& name, links at_name = links::followed) {
    clear();
    return buffer_.open(name, at_name);
  }
  bool finish() { return buffer_.finish(); }
  bool commit() { return buffer_.commit(); }
  bool close() { return buffer_.close(); }
  void discard() { buffer_.discard(); }
  const char* temporary_path() const { return buffer_.temporary_path(); }

private:
  file_sink_buffer buffer_;
};

// Replaces the file `name` by `bytes`, as file_sink does; whether it could.
bool replace_file_whole(const String& name, const String& bytes,
                        file_sink::links at_name = file_sink::links::followed);

#endif
