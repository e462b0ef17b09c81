/* fail_calls.c: a library preloaded (LD_PRELOAD) into a program under test
 * that makes one call of the C library fail, to show what the program does
 * when a disk fills up or a file cannot be closed or renamed.
 *
 *   FAIL_CALL   write, close, rename, unlink, open or flock
 *   FAIL_AT     which call fails, counted from 1 among the calls on files
 *               whose path holds FAIL_MATCH
 *   FAIL_MATCH  part of the path (for rename, of the new name)
 *   FAIL_ONWARD when set, every such call from FAIL_AT on fails
 *   FAIL_KILL   when set, the process is killed (SIGKILL) at that call
 *               instead, as a kill part-way through a run would
 *   FAIL_SIGNAL when set, that signal (a number) is sent to the process
 *               at that call (kill, as another process sends it), and the
 *               call then goes on as usual: the signal arrives while the
 *               file is written or renamed
 *   FAIL_SPIN   when set, the call spins on the processor instead, until
 *               something ends the process (a processor-time limit)
 *   FAIL_SPIN_TO when set, the call first spins on the processor until the
 *               process has used that many milliseconds of processor time,
 *               then goes on as usual: a processor-time limit comes there
 *               (after the signal of FAIL_SIGNAL, when both are set)
 *
 *
 * Besides, whatever FAIL_CALL says, a file system without some features:
 *   FAIL_NO_EXCHANGE  renameat2 with RENAME_EXCHANGE says EINVAL
 *   FAIL_NO_LINKS     link says EPERM (as under protected_hardlinks)
 *
 * A failed write or close says ENOSPC, a failed rename or unlink EIO, a
 * failed open EACCES, a failed flock ENOLCK (or the error number that
 * FAIL_ERRNO gives, for flock). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long seen;

/* Whether this call, on the file of that path, is the one to fail. */
static int strikes(const char* call, const char* path) {
    const char* which = getenv("FAIL_CALL");
    const char* at = getenv("FAIL_AT");
    const char* match = getenv("FAIL_MATCH");
    if (!which || !at || !match || strcmp(which, call) != 0 || !path || !strstr(path, match))
        return 0;
    ++seen;
    if (getenv("FAIL_ONWARD") ? seen < atol(at) : seen != atol(at)) return 0;
    if (getenv("FAIL_KILL")) raise(SIGKILL);
    if (getenv("FAIL_SPIN")) {
        volatile unsigned long turns = 0;
        for (;;) ++turns;
    }
    if (getenv("FAIL_SIGNAL") || getenv("FAIL_SPIN_TO")) {
        if (getenv("FAIL_SIGNAL")) kill(getpid(), atoi(getenv("FAIL_SIGNAL")));
        if (getenv("FAIL_SPIN_TO")) {
            const long long until = atoll(getenv("FAIL_SPIN_TO")) * 1000000LL;
            struct timespec now;
            do clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
            while (now.tv_sec * 1000000000LL + now.tv_nsec < until);
        }
        return 0;
    }
    return 1;
}

static int fd_strikes(const char* call, int fd) {
    char link[64], path[4096];
    if (fd <= 2 || !getenv("FAIL_CALL")) return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return strikes(call, path);
}

ssize_t write(int fd, const void* bytes, size_t n) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (fd_strikes("write", fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, bytes, n);
}

int close(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    if (fd_strikes("close", fd)) {
        real(fd);
        errno = ENOSPC;
        return -1;
    }
    return real(fd);
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (strikes("rename", to)) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}

int flock(int fd, int operation) {
    static int (*real)(int, int);
    if (!real) real = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
    if (fd_strikes("flock", fd)) {
        errno = getenv("FAIL_ERRNO") ? atoi(getenv("FAIL_ERRNO")) : ENOLCK;
        return -1;
    }
    return real(fd, operation);
}

int unlink(const char* path) {
    static int (*real)(const char*);
    if (!real) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    if (strikes("unlink", path)) {
        errno = EIO;
        return -1;
    }
    return real(path);
}

int link(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "link");
    if (getenv("FAIL_NO_LINKS")) {
        errno = EPERM;
        return -1;
    }
    return real(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    static int (*real)(int, const char*, int, const char*, unsigned);
    if (!real) real = (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
    if ((flags & RENAME_EXCHANGE) && getenv("FAIL_NO_EXCHANGE")) {
        errno = EINVAL;
        return -1;
    }
    if (strikes("rename", to)) {
        errno = EIO;
        return -1;
    }
    return real(from_dir, from, to_dir, to, flags);
}

static int open_with(const char* name, const char* path, int flags, va_list rest) {
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, name);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
    if (strikes("open", path)) {
        errno = EACCES;
        return -1;
    }
    return real(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = open_with("open", path, flags, rest);
    va_end(rest);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = open_with("open64", path, flags, rest);
    va_end(rest);
    return fd;
}

/* what open becomes under _FORTIFY_SOURCE when its flags are not constant */
int __open_2(const char* path, int flags) {
    static int (*real)(const char*, int);
    if (!real) real = (int (*)(const char*, int))dlsym(RTLD_NEXT, "__open_2");
    if (strikes("open", path)) {
        errno = EACCES;
        return -1;
    }
    return real(path, flags);
}
