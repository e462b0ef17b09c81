/* fail_calls.c: a library preloaded (LD_PRELOAD) into a program under test
 * that makes one call of the C library fail, to show what the program does
 * when a disk fills up or a file cannot be closed or renamed.
 *
 *   FAIL_CALL   write, close or rename
 *   FAIL_AT     which call fails, counted from 1 among the calls on files
 *               whose path holds FAIL_MATCH
 *   FAIL_MATCH  part of the path (for rename, of the new name)
 *   FAIL_KILL   when set, the process is killed (SIGKILL) at that call
 *               instead, as a kill part-way through a run would
 *   FAIL_SIGNAL when set, that signal (a number) is raised at that call
 *               instead, and the call then goes on as usual: the signal
 *               arrives while the file is written or renamed
 *
 * A failed write or close says ENOSPC, a failed rename EIO. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long seen;

/* Whether this call, on the file of that path, is the one to fail. */
static int strikes(const char* call, const char* path) {
    const char* which = getenv("FAIL_CALL");
    const char* at = getenv("FAIL_AT");
    const char* match = getenv("FAIL_MATCH");
    if (!which || !at || !match || strcmp(which, call) != 0 || !path || !strstr(path, match))
        return 0;
    if (++seen != atol(at)) return 0;
    if (getenv("FAIL_KILL")) raise(SIGKILL);
    if (getenv("FAIL_SIGNAL")) {
        raise(atoi(getenv("FAIL_SIGNAL")));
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
