// file_sink.h: an output stream into a file that is replaced whole.
//
// The text goes to a new file beside the target, named ".<name>.XXXXXX" and
// created afresh (never one that stood there), and that file is renamed
// over the target only once every byte of it is written and the file
// closed. A run that stops part-way, by an error, an exception, a limit or
// a kill, leaves the old file as it was: at worst a file of that hidden
// name stays beside it. Where ".<name>.XXXXXX" would be longer than a name
// may be (NAME_MAX), the name in it is cut short to fit, so that every
// target that can be named can be written.
//
// The new files that exist at a time are listed in static storage, so that
// a signal handler, an exit handler or the end of a run out of memory can
// remove them (remove_file_sink_temporaries); remove_temporaries_on_signals
// and remove_temporaries_on_exit install the handlers that do it.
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
#include <vector>

#include "Stringpp.h"

// How long a run waits for the lock of a folder (see
// file_sink_buffer::commit_together), in seconds.
constexpr int folder_lock_wait_seconds = 10;

class file_sink_buffer : public std::streambuf {
public:
  file_sink_buffer();
  file_sink_buffer(const file_sink_buffer&) = delete;
  file_sink_buffer& operator=(const file_sink_buffer&) = delete;
  // A file neither committed nor discarded is discarded.
  ~file_sink_buffer() override;

  enum class links { followed, replaced };
  // Creates the new file beside `name`; whether it could. A target that
  // exists and may not be written (its mode, a folder) cannot, nor one
  // that leads to a folder's lock's file (commit_fault() lock_file_target,
  // error() EPERM).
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
  // The system's error number of the first call that failed since open()
  // (0 when none did): what a message says of the failure.
  int error() const { return error_; }

  // Renames the finished files over their targets as one: every target
  // takes its new file, or none does. Until all are in place, every target
  // but the last keeps a way back to its old file: the new file and the
  // old one exchange their names (the old file then sits under the new
  // file's listed name), or, on a file system that does not exchange
  // names, the old file is kept under a second hard link, listed too. A
  // target whose rename fails puts the targets renamed before it back as
  // they were; where an old file can be neither exchanged nor linked, no
  // target is replaced (fault() says old_not_kept). While the files are
  // renamed no listed file is removed: remove_file_sink_temporaries, on
  // whatever thread, waits for the commit to end.
  // Whether every file was put in place and no old file stays. When not,
  // *failed (when given) is the index of the file at fault, and every new
  // file not in place is removed: either no target was replaced, or (fault()
  // old_not_removed) every target was but an old file could not be
  // removed and stays at leftover_path().
  static bool commit_together(file_sink_buffer* const* buffers, std::size_t count,
                              std::size_t* failed = nullptr);

  // Two files or more are put in place under the lock of their folders
  // (see file_sink.cpp): a run that puts a set of files in place in a folder
  // waits until another run's set is in place there, saying so on the
  // standard error stream, for at most folder_lock_wait_seconds. A lock
  // that cannot be had in that time, or cannot be taken at all, replaces
  // no target (fault() folder_busy or folder_not_locked, the folder at
  // locked_folder()). An entry at the lock's name that is not a lock's file
  // (anything but an empty file) is left as it is and replaces no target
  // either (fault() not_a_lock_file, the entry at lock_file(), what it is
  // in found_at_lock()).

  // What the last commit left undone besides its error(); for open(),
  // lock_file_target or none.
  enum class fault {
    none,
    old_not_kept,       // the old file could be neither exchanged nor linked
    old_not_removed,    // the old file stays, at leftover_path()
    folder_busy,        // another run held the lock of locked_folder() too long
    folder_not_locked,  // the lock of locked_folder() cannot be taken (error())
    not_a_lock_file,    // the entry at lock_file() is found_at_lock(), no lock's file
    lock_file_target,   // the target leads to lock_file(), a folder's lock's file
  };
  // What stands at a folder's lock's name, when it is not a lock's file.
  enum class lock_entry {
    lock_file,  // an empty file: a lock's file
    folder,
    symbolic_link,
    fifo,
    device,
    socket,
    file_with_data,
    unopenable,  // a file that cannot be opened for reading (error())
  };
  fault commit_fault() const { return fault_; }
  const char* leftover_path() const { return leftover_.c_str(); }
  const char* locked_folder() const { return folder_.c_str(); }
  const char* lock_file() const { return lock_file_.c_str(); }
  lock_entry found_at_lock() const { return found_; }

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

private:
  static constexpr std::size_t buffer_size = std::size_t(1) << 18;
  bool write_all(const char* s, std::size_t n);
  bool drain();
  void fail(int error);
  void forget_temporary();
  struct commit_step;
  int put_in_place(commit_step& step, bool* no_way_back);
  void put_back(commit_step& step);
  void drop_old(commit_step& step);

  std::unique_ptr<char[]> buffer_;
  int fd_ = -1;
  String target_;
  String temporary_;  // empty when the target is written in place
  int listed_ = -1;    // the new file's place in the list of new files
  bool finished_ = false;
  bool failed_ = false;
  int error_ = 0;
  fault fault_ = fault::none;
  String leftover_;  // an old file that a commit could not remove
  String folder_;    // a folder whose lock a commit could not have
  String lock_file_;  // the lock's file that a commit or open() stopped at
  lock_entry found_ = lock_entry::lock_file;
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
  int error() const { return buffer_.error(); }
  file_sink_buffer::fault commit_fault() const { return buffer_.commit_fault(); }
  const char* leftover_path() const { return buffer_.leftover_path(); }
  const char* locked_folder() const { return buffer_.locked_folder(); }
  const char* lock_file() const { return buffer_.lock_file(); }
  file_sink_buffer::lock_entry found_at_lock() const { return buffer_.found_at_lock(); }
  file_sink_buffer* buffer() { return &buffer_; }

private:
  file_sink_buffer buffer_;
};

// Replaces the file `name` by `bytes`, as file_sink does; whether it could.
bool replace_file_whole(const String& name, const String& bytes,
                        file_sink::links at_name = file_sink::links::followed);

// Whether two of the files `names` are one file, so that writing one would
// overwrite the other: the same file (device and inode, a hard link), or a
// name that is a symbolic link leading (through any links) to the place of
// another name, whether a file stands there yet or not. A device or a pipe
// that two names lead to takes both texts and is no such file. *first and *second
// (first < second) are then the indexes of the first two such names.
bool names_of_one_file(const std::vector<String>& names, std::size_t* first, std::size_t* second);

// The name of the file that holds a folder's lock (see
// file_sink_buffer::commit_together): ".pairs.lock". The name is the lock's
// alone: no file_sink writes a file whose place has that name.
extern const char folder_lock_file_name[];

// Whether writing the file `name` would write a folder's lock's file: the
// place it leads to (links at the name and in its folders followed, whether
// a file stands at their end or not) has the lock's name. *lock is then
// that place, from the root.
bool leads_to_folder_lock(const String& name, String* lock);

// What a lock_entry is, for a message: "a folder", "a symbolic link", ...
const char* lock_entry_text(file_sink_buffer::lock_entry entry);

// ": " and the system's text of an error number (as file_sink::error()
// gives), for a message that names a file; empty for 0.
String error_reason(int error);

// Commits the finished files of `sinks` as one, as
// file_sink_buffer::commit_together does.
bool commit_together(const std::vector<file_sink*>& sinks, std::size_t* failed = nullptr);

// Removes the new file of every file_sink that has one now, once no commit
// is under way: the targets stay as they were, each set of files committed
// together old or new as a whole. Safe in a
// signal handler, on any thread but one that is committing: it asks for no
// memory and calls unlink and poll only.
void remove_file_sink_temporaries();

// Ends a run whose memory ran out: removes the new files as
// remove_file_sink_temporaries does, writes `message` (a whole line) on the
// standard error stream and ends the process with status 1, running no
// exit handler. Asks for no memory.
[[noreturn]] void end_run_out_of_memory(const char* message);

// Has every end of the process through exit() (a return from main, a
// library's exit after its message, a scanner's fatal error) remove the
// new files of every file_sink first, as remove_file_sink_temporaries
// does. Registered once, at start: registering asks for no memory then.
// The ends that run no exit handler (_exit, a signal) remove them
// themselves.
void remove_temporaries_on_exit();

// Has every signal that comes from outside the run and ends the process by
// default (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2,
// SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT and the real-time
// signals) remove the new files of every file_sink
// (remove_file_sink_temporaries), then end the process as the signal does
// by default, with its status. A signal that the process was started with
// ignored stays ignored.
void remove_temporaries_on_signals();

// Under a processor-time limit that the run manages (see
// prepare_process_outputs), has SIGXCPU remove the new files and end the
// process as the other cleanup signals do, whatever the run was started
// with: the handler is installed even where SIGXCPU was ignored, and
// SIGXCPU is unblocked. Where it was started ignored or blocked, a SIGXCPU
// that another process sends is dropped, as it would have been (or would
// have waited for ever); the limit's own (the kernel's at the soft limit,
// the run's timer's, or any once the process has used `at_nanoseconds` of
// processor time) still ends the run. Once for the process, at start
// (single-threaded), after remove_temporaries_on_signals.
void remove_temporaries_at_processor_time_limit(long long at_nanoseconds);

#endif
