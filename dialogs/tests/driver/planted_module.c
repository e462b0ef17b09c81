/* planted_module.c: a module that says so and ends the process as soon as
 * it is loaded, planted where no program may look for code. */
#include <unistd.h>

__attribute__((constructor)) static void announce(void) {
    static const char message[] = "planted module loaded\n";
    ssize_t written = write(2, message, sizeof message - 1);
    (void)written;
    _exit(42);
}
