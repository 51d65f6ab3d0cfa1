/* Runs one test case so that nothing it starts outlives it:
 *   nd-test-guard MARKED COMMAND [ARGUMENTS...]
 * becomes COMMAND (same process: CTest's time-out and signals reach the test
 * itself) with a mark of its own in its environment, which everything the
 * test starts inherits, in whichever session or process group it moves to
 * and whoever its parent becomes. A watcher in a session of its own, outside
 * the test's process tree, waits for the test's end however it comes (its
 * own end, a crash, CTest's SIGKILL at the time-out) and then runs
 * `MARKED end MARK` (scripts/marked.sh), which ends whatever of the test is
 * still there. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static void watch(pid_t test, int ready, const char* marked, const char* mark) {
    setsid();
    const int pidfd = (int)syscall(SYS_pidfd_open, test, 0);
    if (pidfd < 0)
        _exit(127);
    /* The test may begin once its end can be seen. */
    (void)!write(ready, "w", 1);
    close(ready);
    /* Nothing of the test's: CTest reads its output until every copy of
     * its descriptors is closed. */
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    if (dup2(pidfd, 3) != 3)
        _exit(127);
    close_range(4, ~0U, 0);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    struct pollfd p = {.fd = 3, .events = POLLIN};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    close(3);
    execl(marked, marked, "end", mark, (char*)NULL);
    _exit(127);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: nd-test-guard MARKED COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    /* A name of its own (the test's process), so that a test that starts a
     * guarded test keeps both marks. */
    static char mark[96];
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    snprintf(mark, sizeof mark, "ND_TEST_CASE_%d=%lld.%09ld", (int)getpid(), (long long)now.tv_sec,
             now.tv_nsec);

    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        perror("nd-test-guard: pipe");
        return 127;
    }
    const pid_t test = getpid();
    const pid_t between = fork();
    if (between < 0) {
        perror("nd-test-guard: fork");
        return 127;
    }
    if (between == 0) {
        /* The watcher is not the test's child: the test waits for nothing
         * it did not start. */
        close(ready[0]);
        const pid_t watcher = fork();
        if (watcher == 0)
            watch(test, ready[1], argv[1], mark);
        _exit(watcher < 0 ? 127 : 0);
    }
    close(ready[1]);
    int status = 0;
    while (waitpid(between, &status, 0) < 0 && errno == EINTR) {
    }
    char c;
    ssize_t got;
    while ((got = read(ready[0], &c, 1)) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    if (got != 1) {
        fprintf(stderr, "nd-test-guard: the watcher of the test did not start\n");
        return 127;
    }
    if (putenv(mark) != 0) {
        perror("nd-test-guard: putenv");
        return 127;
    }
    execvp(argv[2], argv + 2);
    fprintf(stderr, "nd-test-guard: %s: %s\n", argv[2], strerror(errno));
    return 127;
}
