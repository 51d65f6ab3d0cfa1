/* A stand-in for the X library (preloaded into the program) whose
 * XOpenDisplay, the toolkit's connection to the display, writes a report to
 * descriptor 2 as a crashing library or a sanitizer does, and then ends the
 * process as ND_CRASH_IN_CONNECT says:
 *   raise  raises SIGSEGV          fault  writes through a null pointer
 *   abort  abort()                 exit   exit(1), as the X library's own
 *   free   frees what it did not          handler for a broken connection
 *          allocate (the C library, or a sanitizer, reports it and ends the
 *          process)
 *   kill   sends itself SIGABRT with kill(), as `kill -ABRT` of a start
 *          that hangs does
 */
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void* XOpenDisplay(const char* name) {
    (void)name;
    static const char report[] = "crash-in-connect: the report of a crash inside XOpenDisplay\n";
    if (write(2, report, sizeof report - 1) < 0)
        _exit(99);
    const char* how = getenv("ND_CRASH_IN_CONNECT");
    if (!how)
        how = "raise";
    if (strcmp(how, "fault") == 0) {
        *(volatile int*)(void*)0 = 1;
    } else if (strcmp(how, "abort") == 0) {
        abort();
    } else if (strcmp(how, "exit") == 0) {
        exit(1);
    } else if (strcmp(how, "free") == 0) {
        static char notAllocated[64];
        char* volatile pointer = notAllocated + 16;
        free(pointer);
    } else if (strcmp(how, "kill") == 0) {
        kill(getpid(), SIGABRT);
        _exit(98); /* not reached unless the signal was swallowed */
    }
    raise(SIGSEGV);
    _exit(98); /* not reached unless SIGSEGV was ignored */
}
