// file_sink.cpp: an output stream into a file that is replaced whole.
#include "file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ".<base>.XXXXXX" in the folder of `name`, the X's drawn from `seed`.
String temporary_name(const String& name, unsigned long long seed) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == String::npos ? 0 : slash + 1;
  String path = name.substr(0, base) + "." + name.substr(base) + ".";
  for (int i = 0; i < 6; ++i) {
    path += letters[seed % 62];
    seed /= 62;
  }
  return path;
}

// Creates a file of a name that did not exist, beside `name`, with the
// mode a plain creation gives (0666 less the umask); its descriptor, or -1.
int create_beside(const String& name, String* path) {
  static std::atomic<unsigned long long> counter{0};  // files opened in threads side by side
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned long long now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long seed =
        (now ^ (static_cast<unsigned long long>(getpid()) << 32)) + 0x9e3779b97f4a7c15ULL * ++counter;
    *path = temporary_name(name, seed);
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

file_sink_buffer::file_sink_buffer() : buffer_(new char[buffer_size]) {
  setp(buffer_.get(), buffer_.get() + buffer_size);
}

file_sink_buffer::~file_sink_buffer() { discard(); }

bool file_sink_buffer::open(const String& name, links at_name) {
  discard();
  target_ = name;
  failed_ = true;
  finished_ = false;
  setp(buffer_.get(), buffer_.get() + buffer_size);
  struct stat old{};
  bool exists = ::lstat(name.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && S_ISLNK(old.st_mode) && at_name == links::followed) {
    // the file that the link names is replaced, beside it; a link that
    // names nothing is replaced itself
    if (char* resolved = realpath(name.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
      if (::lstat(target_.c_str(), &old) != 0) return false;
    }
  }
  const bool replacing = exists && S_ISREG(old.st_mode);
  if (replacing) {
    // a file that this user may not write is not replaced either
    if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return false;
  } else if (exists && !S_ISLNK(old.st_mode)) {
    // a device or a pipe takes the text as it comes; a folder fails here
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    failed_ = fd_ < 0;
    return !failed_;
  }
  fd_ = create_beside(target_, &temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    return false;
  }
  failed_ = false;
  // the new file takes the old one's permissions, as writing over it would
  struct stat made;
  if (fstat(fd_, &made) != 0) failed_ = true;
  else if (replacing && (old.st_mode & 0777) != (made.st_mode & 0777))
    failed_ = fchmod(fd_, old.st_mode & 0777) != 0;
  if (failed_) discard();
  return !failed_;
}

bool file_sink_buffer::finish() {
  if (fd_ < 0) {
    if (finished_) return true;
    discard();
    return false;
  }
  bool ok = drain() && !failed_;
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  finished_ = ok;
  if (!ok) discard();
  return ok;
}

bool file_sink_buffer::commit() {
  if (!finished_) {
    discard();
    return false;
  }
  finished_ = false;
  if (temporary_.empty()) return true;  // written in place
  const bool ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (ok) temporary_.clear();
  else discard();
  return ok;
}

void file_sink_buffer::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  finished_ = false;
  setp(buffer_.get(), buffer_.get() + buffer_size);
}

bool file_sink_buffer::write_all(const char* s, std::size_t n) {
  while (n > 0 && !failed_) {
    if (fd_ < 0) {
      failed_ = true;
      break;
    }
    const ssize_t done = ::write(fd_, s, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      failed_ = true;
      break;
    }
    s += done;
    n -= static_cast<std::size_t>(done);
  }
  return !failed_;
}

bool file_sink_buffer::drain() {
  const bool ok = write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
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
  if (count >= buffer_size) return write_all(s, count) ? n : 0;
  std::memcpy(pptr(), s, count);
  pbump(static_cast<int>(count));
  return n;
}

int file_sink_buffer::sync() { return drain() ? 0 : -1; }

bool replace_file_whole(const String& name, const String& bytes, file_sink::links at_name) {
  file_sink out;
  if (!out.open(name, at_name)) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.close();
}
