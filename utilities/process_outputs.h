// process_outputs.h: what a command-line program sets up for its outputs
// when it starts, and checks of them when it ends.
#ifndef PROCESS_OUTPUTS_H
#define PROCESS_OUTPUTS_H

// Sets the process up for its outputs, first thing in main:
// - descriptors 0, 1 and 2 are open (on /dev/null where they were closed;
//   where /dev/null cannot be opened, on the root folder, which cannot be
//   read or written as a file: the stream then fails as a closed one does),
//   so that no file the run opens takes one of them and receives what is
//   written to a standard stream; where even that fails, the run stops with
//   status 1;
// - every signal from outside the run that ends it by default (SIGINT,
//   SIGTERM, SIGHUP, SIGQUIT, SIGXCPU ...) removes the new files of every
//   file_sink and ends the process by that signal
//   (remove_temporaries_on_signals); a processor-time limit whose soft
//   and hard values are equal (as `ulimit -t` sets them), which the kernel
//   would end by SIGKILL, ends the run by SIGXCPU shortly before instead,
//   cleaned up after even where the run was started with SIGXCPU ignored
//   or blocked (remove_temporaries_at_processor_time_limit);
// - every end through exit() removes them as well
//   (remove_temporaries_on_exit);
// - std::cout writes to the C library's stdout as it does by default, and
//   the system's reason of the first of its writes that fails is kept for
//   standard_streams_written;
// - SIGXFSZ and SIGPIPE are ignored: a write past the file size limit or
//   to a pipe whose reader went away fails (EFBIG, EPIPE) as any write
//   does, instead of killing the process part-way.
void prepare_process_outputs();

// Flushes the standard output and error streams (std::cout, std::cerr and
// the C library's streams under them); whether everything written to them
// was written. When the standard output was not and the error stream
// works, "<program>: cannot write the standard output" and the system's
// reason (that of the first write that failed, when known) go to the error
// stream.
bool standard_streams_written(const char* program);

#endif
