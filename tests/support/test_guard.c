/* Runs one test case so that nothing it starts outlives it:
 *   nd-test-guard MARKED COMMAND [ARGUMENTS...]
 * becomes COMMAND (same process: CTest's time-out and signals reach the test
 * itself) with a mark of its own in its environment, which everything the
 * test starts inherits, in whichever session or process group it moves to
 * and whoever its parent becomes. The test's temporary folder (TMPDIR) is
 * one of its own, which the mark's value names. A watcher in a session of its
 * own, outside the test's process tree, waits for the test's end however it
 * comes (its own end, a crash, CTest's SIGKILL at the time-out) and then runs
 * `MARKED end MARK FOLDER` (scripts/marked.sh), which ends whatever of the
 * test is still there and then removes the folder with what they wrote. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

static void watch(pid_t test, int ready, const char* marked, const char* mark, const char* folder) {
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
    execl(marked, marked, "end", mark, folder, (char*)NULL);
    _exit(127);
}

/* Before the watcher runs, nothing else removes the test's folder, which is
 * still empty. */
static int give_up(const char* what, const char* folder) {
    perror(what);
    rmdir(folder);
    return 127;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: nd-test-guard MARKED COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    /* A name of its own (the test's process), so that a test that starts a
     * guarded test keeps both marks; its value, the test's folder, is
     * unique while the folder exists. */
    const char* tmp = getenv("TMPDIR");
    if (!tmp || !*tmp)
        tmp = "/tmp";
    char* folder = NULL;
    char* mark = NULL;
    if (asprintf(&folder, "%s/nd-test-case.XXXXXX", tmp) < 0 || !mkdtemp(folder)) {
        fprintf(stderr, "nd-test-guard: no temporary folder for the test in %s: %s\n", tmp,
                strerror(errno));
        return 127;
    }
    /* Open to every user as /tmp is: tests run commands as other users. */
    if (chmod(folder, 01777) != 0)
        return give_up("nd-test-guard: the temporary folder", folder);
    if (asprintf(&mark, "ND_TEST_CASE_%d=%s", (int)getpid(), folder) < 0)
        return give_up("nd-test-guard: the mark", folder);

    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return give_up("nd-test-guard: pipe", folder);
    }
    const pid_t test = getpid();
    const pid_t between = fork();
    if (between < 0) {
        return give_up("nd-test-guard: fork", folder);
    }
    if (between == 0) {
        /* The watcher is not the test's child: the test waits for nothing
         * it did not start. */
        close(ready[0]);
        const pid_t watcher = fork();
        if (watcher == 0)
            watch(test, ready[1], argv[1], mark, folder);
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
        rmdir(folder);
        return 127;
    }
    if (putenv(mark) != 0 || setenv("TMPDIR", folder, 1) != 0) {
        perror("nd-test-guard: putenv");
        return 127;
    }
    execvp(argv[2], argv + 2);
    fprintf(stderr, "nd-test-guard: %s: %s\n", argv[2], strerror(errno));
    return 127;
}
