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
 *   kill-segv, kill-bus  send itself SIGSEGV or SIGBUS with kill(): a
 *          fault's signal that no instruction raised, so nothing raises it
 *          again
 *   trap   a breakpoint instruction (int3: SIGTRAP, raised by the kernel
 *          after the instruction)
 *   seccomp  a system call that a seccomp filter of its own traps (SIGSYS
 *          after the call); where no filter can be set, SIGSYS queued to
 *          its own thread with the code such a filter gives
 *   overflow  recurses until its stack overflows
 *   memory  is told of a memory error that no instruction of its waits on
 *          (SIGBUS with BUS_MCEERR_AO, as the kernel queues it)
 * With ND_CRASH_INSIDE=xcb_connect it is xcb_connect that crashes instead,
 * in the program's check of the display, which runs in a thread of its own
 * before the toolkit starts; otherwise xcb_connect is the X library's.
 * With ND_CRASH_OWN_STACK=1 it gives the main thread an alternate signal
 * stack of its own as it is loaded, as a crash reporter does, and
 * XOpenDisplay first makes sure that the stack is still the thread's.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <linux/filter.h>
#include <linux/seccomp.h>

#ifndef SYS_SECCOMP
#define SYS_SECCOMP 1
#endif

/* The system call that the filter traps: one nothing else makes between
 * the filter and the call. */
static int TrapSystemCalls(void) {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getppid, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

/* A signal with a code that only the kernel gives, which a thread may
 * queue to itself. */
static void QueueToItself(int sig, int code) {
    siginfo_t info;
    memset(&info, 0, sizeof info);
    info.si_signo = sig;
    info.si_code = code;
    syscall(SYS_rt_tgsigqueueinfo, getpid(), syscall(SYS_gettid), sig, &info);
}

static volatile long gDeepest = LONG_MAX;

static long Dive(long depth) {
    volatile char frame[4096];
    frame[0] = (char)depth;
    if (depth >= gDeepest)
        return frame[0];
    return Dive(depth + 1) + frame[0];
}

/* Writes the report and crashes as asked; returns only when the crash was
 * swallowed. */
static void Crash(const char* inside) {
    char report[128] = "crash-in-connect: the report of a crash inside ";
    strncat(report, inside, sizeof report - strlen(report) - 2);
    strcat(report, "\n");
    if (write(2, report, strlen(report)) < 0)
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
    } else if (strncmp(how, "kill", 4) == 0) {
        const char* sent = how + 4;
        kill(getpid(), strcmp(sent, "-segv") == 0  ? SIGSEGV
                       : strcmp(sent, "-bus") == 0 ? SIGBUS
                                                   : SIGABRT);
        return; /* the signal was swallowed */
    } else if (strcmp(how, "trap") == 0) {
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("int3");
#elif defined(__aarch64__)
        __asm__ volatile("brk #0");
#else
        raise(SIGTRAP);
#endif
        return;
    } else if (strcmp(how, "seccomp") == 0) {
        if (TrapSystemCalls())
            syscall(SYS_getppid);
        else
            QueueToItself(SIGSYS, SYS_SECCOMP);
        return;
    } else if (strcmp(how, "memory") == 0) {
        QueueToItself(SIGBUS, BUS_MCEERR_AO);
        return;
    } else if (strcmp(how, "overflow") == 0) {
        Dive(0);
        return;
    }
    raise(SIGSEGV);
}

static int Inside(const char* function) {
    const char* inside = getenv("ND_CRASH_INSIDE");
    return strcmp(inside && *inside ? inside : "XOpenDisplay", function) == 0;
}

static char gOwnStack[256 * 1024];

__attribute__((constructor)) static void GiveOwnStack(void) {
    const char* own = getenv("ND_CRASH_OWN_STACK");
    if (!own || strcmp(own, "1") != 0)
        return;
    stack_t stack;
    memset(&stack, 0, sizeof stack);
    stack.ss_sp = gOwnStack;
    stack.ss_size = sizeof gOwnStack;
    if (sigaltstack(&stack, NULL) != 0)
        _exit(96);
}

static void EnsureOwnStack(void) {
    const char* own = getenv("ND_CRASH_OWN_STACK");
    stack_t now;
    if (!own || strcmp(own, "1") != 0 || (sigaltstack(NULL, &now) == 0 && now.ss_sp == gOwnStack))
        return;
    static const char replaced[] = "crash-in-connect: its alternate signal stack was replaced\n";
    if (write(2, replaced, sizeof replaced - 1) < 0)
        _exit(99);
    _exit(97);
}

typedef void* (*OpenDisplay)(const char*);

void* XOpenDisplay(const char* name) {
    EnsureOwnStack();
    if (Inside("XOpenDisplay")) {
        Crash("XOpenDisplay");
        _exit(98); /* not reached unless the crash was swallowed */
    }
    const OpenDisplay open = (OpenDisplay)dlsym(RTLD_NEXT, "XOpenDisplay");
    return open ? open(name) : NULL;
}

typedef struct xcb_connection_t xcb_connection_t;
typedef xcb_connection_t* (*Connect)(const char*, int*);

xcb_connection_t* xcb_connect(const char* name, int* screen) {
    if (Inside("xcb_connect")) {
        Crash("xcb_connect");
        /* Swallowed: the library goes on waiting, as one that hangs does. */
        for (;;)
            pause();
    }
    const Connect connect = (Connect)dlsym(RTLD_NEXT, "xcb_connect");
    return connect ? connect(name, screen) : NULL;
}
