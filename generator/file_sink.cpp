// file_sink.cpp: an output stream into a file that is overwritten in place.
#include "file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Allocates the 262,144-byte buffer (1 << 18) and makes all of it the put area, so characters
// collect there until it fills or is drained.
file_sink_buffer::file_sink_buffer() : buffer_(new char[buffer_size]) {
  setp(buffer_.get(), buffer_.get() + buffer_size);
}

file_sink_buffer::~file_sink_buffer() {
  if (fd_ >= 0) ::close(fd_);
}

bool file_sink_buffer::open(const String& name) {
  // written_ restarts at zero because close cuts the file to exactly the bytes written since this
  // open.
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  written_ = 0;
  failed_ = fd_ < 0;
  return !failed_;
}

bool file_sink_buffer::close() {
  if (fd_ < 0) return false;
  bool ok = drain() && !failed_;
  // the old contents past the new end go; only a regular file has a length
  struct stat status;
  if (ok && fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > written_)
    ok = ftruncate(fd_, static_cast<off_t>(written_)) == 0;
  if (::close(fd_) != 0) ok = false;
  // The descriptor is marked closed even when close fails, so the destructor never closes it a
  // second time.
  fd_ = -1;
  return ok;
}

bool file_sink_buffer::write_all(const char* s, std::size_t n) {
  while (n > 0 && !failed_) {
    const ssize_t done = ::write(fd_, s, n);
    // A write interrupted by a signal is retried; a return of zero counts as failure, so the loop
    // cannot spin.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      failed_ = true;
      break;
    }
    s += done;
    n -= static_cast<std::size_t>(done);
    written_ += done;
  }
  return !failed_;
}

bool file_sink_buffer::drain() {
  const bool ok = write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The put area is reset even after a failure, discarding the unwritten bytes so later output
  // still has room.
  setp(buffer_.get(), buffer_.get() + buffer_size);
  return ok;
}

file_sink_buffer::int_type file_sink_buffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize file_sink_buffer::xsputn(const char* s, std::streamsize n) {
  const std::size_t count = static_cast<std::size_t>(n);
  if (count <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, count);
    pbump(static_cast<int>(count));
    return n;
  }
  if (!drain()) return 0;
  // A block at least as large as the whole buffer bypasses it and goes straight to the file.
  if (count >= buffer_size) return write_all(s, count) ? n : 0;
  std::memcpy(pptr(), s, count);
  pbump(static_cast<int>(count));
  return n;
}

int file_sink_buffer::sync() { return drain() ? 0 : -1; }
