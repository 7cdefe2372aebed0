// A check run in a child process that the test forks, as a host may fork:
// the plug-ins there keep to the calling thread.
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vyr::test {

// Runs check() in a forked child, which a hang ends after 60 s. Empty when
// the check held, else what happened to the child.
template <class Check>
std::string checkInForkedChild(const Check& check) {
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        alarm(60);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return "waitpid failed";
    if (!WIFEXITED(status)) return "the child hung or crashed: signal " + std::to_string(WTERMSIG(status));
    return WEXITSTATUS(status) == 0 ? "" : "the check failed in the child";
}

}  // namespace vyr::test
#endif
