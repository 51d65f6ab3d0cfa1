/* Runs one test case so that nothing it starts outlives it:
 *   nd-test-guard MARKED COMMAND [ARGUMENTS...]
 * runs COMMAND as its child with a mark of its own in its environment, which
 * everything the test starts inherits, in whichever session or process group
 * it moves to and whoever its parent becomes. The test's temporary folder
 * (TMPDIR) is one of its own, which the mark's value names. The guard is the
 * case's subreaper: every process of the case whose parent ends becomes its
 * child, so that once the test has ended the guard knows that nothing of the
 * case is left when it has no child left, tells so, and ends with the test's
 * status (by its signal too). CTest's time-out ends the guard's whole process
 * tree, the test and all it left among them. A watcher in a session of its
 * own, outside that tree, removes the folder as `rm -rf --one-file-system`
 * does once told that nothing was left (relative to each open folder,
 * following no link: the folder is open to every user); else it runs
 * `MARKED end MARK FOLDER` (scripts/marked.sh), which ends whatever of the
 * case is still there, however the guard ended (a case that left something,
 * CTest's SIGKILL), and then removes the folder with what they wrote. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

/* Waits for a byte from the guard on `told`, which comes once the case left
 * nothing; an end of file without it (the guard ended otherwise) has what is
 * left ended. Either way the folder goes. */
static void watch(int told, const char* marked, const char* mark, const char* folder) {
    setsid();
    /* Nothing of the test's: CTest reads its output until every copy of
     * its descriptors is closed. */
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    if (dup2(told, 3) != 3)
        _exit(127);
    close_range(4, ~0U, 0);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    char c;
    ssize_t got;
    while ((got = read(3, &c, 1)) < 0 && errno == EINTR) {
    }
    close(3);
    /* A folder the case left empty needs no walk through it. */
    if (got == 1 && rmdir(folder) == 0)
        _exit(0);
    if (got == 1)
        execlp("rm", "rm", "-rf", "--one-file-system", "--", folder, (char*)NULL);
    else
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
    /* A name of its own (the guard's process), so that a test that starts a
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
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0)
        return give_up("nd-test-guard: pipe", folder);
    const pid_t between = fork();
    if (between < 0)
        return give_up("nd-test-guard: fork", folder);
    if (between == 0) {
        /* The watcher is neither the guard's child nor in its process tree:
         * it is not a process of the case, and CTest's time-out, which ends
         * that tree, does not end it. */
        close(told[1]);
        const pid_t watcher = fork();
        if (watcher == 0)
            watch(told[0], argv[1], mark, folder);
        _exit(watcher < 0 ? 127 : 0);
    }
    close(told[0]);
    int status = 0;
    while (waitpid(between, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "nd-test-guard: the watcher of the test did not start\n");
        rmdir(folder);
        return 127;
    }
    /* From here on (the watcher's parent has gone), whatever of the case
     * loses its parent comes here. */
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || putenv(mark) != 0 ||
        setenv("TMPDIR", folder, 1) != 0) {
        perror("nd-test-guard: the test's setting");
        return 127;
    }
    const pid_t test = fork();
    if (test < 0) {
        perror("nd-test-guard: fork");
        return 127;
    }
    if (test == 0) {
        execvp(argv[2], argv + 2);
        fprintf(stderr, "nd-test-guard: %s: %s\n", argv[2], strerror(errno));
        _exit(127);
    }
    /* Each process of the case that ends before the test is reaped at once,
     * as the system would: a test may look whether one it left has gone. */
    pid_t ended;
    while ((ended = wait(&status)) != test) {
        if (ended < 0 && errno != EINTR)
            return 127;
    }
    while ((ended = waitpid(-1, NULL, WNOHANG)) > 0) {
    }
    /* Nothing of the case is left. */
    if (ended < 0 && errno == ECHILD)
        (void)!write(told[1], "n", 1);
    if (WIFSIGNALED(status)) {
        /* Ends by the test's signal, without a core file of its own. */
        const struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}
