#pragma once
// The pid of a process that has certainly ended: a child that exited and was reaped.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::testing {

inline pid_t deadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    return child;
}

}  // namespace orvane::testing
