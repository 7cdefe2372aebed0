// A check run in a child process that the test forks, as a host may fork:
// the plug-ins there keep to the calling thread.
#pragma once

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace vyr::test {

// Runs check() in a forked child, which the parent kills when it has not
// ended after `seconds`. Empty when the check held, else what happened to the
// child.
template <class Check>
std::string checkInForkedChild(const Check& check, int seconds = 60) {
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        alarm(unsigned(2 * seconds));  // should the parent be gone
        _exit(check() ? 0 : 1);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) return "waitpid failed";
        if (std::chrono::steady_clock::now() >= until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return "the child hung: killed after " + std::to_string(seconds) + " s";
        }
        usleep(1000);
    }
    if (!WIFEXITED(status)) return "the child crashed: signal " + std::to_string(WTERMSIG(status));
    return WEXITSTATUS(status) == 0 ? "" : "the check failed in the child";
}

}  // namespace vyr::test
#endif
