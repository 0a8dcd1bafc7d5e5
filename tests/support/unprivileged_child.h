#pragma once
// A test scenario run in a child process as an unprivileged account when the test runs as root:
// root may read and write every file and folder, so what a user meets there can only be shown
// by someone else. POSIX only.
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrel_test {

// The account the child runs as when the test runs as root.
inline constexpr uid_t kNobody = 65534;

// Runs scenario in a forked child (as kNobody when we are root) and returns what it returned,
// or "!<why>" when the child could not drop root's rights or did not end well. The child's
// state (the program's shared objects, its rights) never comes back to this process.
inline std::string inUnprivilegedChild(const std::function<std::string()>& scenario) {
    int ends[2];
    if (::pipe(ends) != 0)
        return "!pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string answer;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                                 ::setuid(kNobody) != 0 || ::geteuid() != kNobody))
            answer = "!cannot run as an unprivileged account";
        else
            answer = scenario();
        const bool written =
            ::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(ends[1]);
    std::string answer;
    char buffer[1024];
    ssize_t got = 0;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return "!the child failed";
    return answer;
}

} // namespace kestrel_test
