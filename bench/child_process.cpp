/*
 * Forks a child that runs a program with its stdio sent to /dev/null and an alarm set. The parent
 * then reaps the child with wait4 to get its exit status and resource usage. It reports wall time
 * from before the fork and peak resident set in KiB. It also finds the folder of the running
 * executable.
 */
#include "child_process.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace kestrel::bench {

namespace {

double nowMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// In the child between fork and exec: only async-signal-safe calls. The alarm survives the
// exec and kills a child that hangs.
[[noreturn]] void execChild(const char* program, unsigned timeoutSeconds) {
    // If /dev/null cannot be opened, the child keeps the parent's stdio.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    alarm(timeoutSeconds);
    char* const argv[] = {const_cast<char*>(program), nullptr};
    execv(program, argv);
    // Reached only when execv fails; the parent then reports "exited with 127". _exit skips the
    // atexit handlers and stdio buffers copied from the parent.
    _exit(127);
}

} // namespace

ChildRun runChild(const std::string& program, unsigned timeoutSeconds) {
    ChildRun run;
    const double start = nowMilliseconds();
    const pid_t pid = fork();
    if (pid < 0) {
        run.failure = std::string("fork: ") + std::strerror(errno);
        return run;
    }
    if (pid == 0)
        execChild(program.c_str(), timeoutSeconds);

    int status = 0;
    rusage usage{};
    pid_t reaped = -1;
    // A wait interrupted by a signal is retried, so an EINTR is not reported as a failure.
    do {
        reaped = wait4(pid, &status, 0, &usage);
    } while (reaped < 0 && errno == EINTR);
    run.milliseconds = nowMilliseconds() - start;
    run.peakKib = static_cast<double>(usage.ru_maxrss);
    if (reaped != pid)
        run.failure = std::string("wait4: ") + std::strerror(errno);
    else if (WIFSIGNALED(status))
        run.failure = program + " ended by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        run.failure = program + " exited with " + std::to_string(WEXITSTATUS(status));
    else
        run.ok = true;
    return run;
}

std::string executableFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating null, so one byte is kept free for it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    path[length] = '\0';
    std::string text(path);
    const size_t slash = text.rfind('/');
    // For example, "/opt/k/bench" gives "/opt/k".
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

} // namespace kestrel::bench
