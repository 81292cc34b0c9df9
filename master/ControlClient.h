// "quorvane-master ctl COMMAND...": sends one command to the running server over its control
// socket, prints the answer and ends with the server's status, so scripts can act on it.
#pragma once

#include <string>
#include <vector>

namespace quorvane::master {

// Exit statuses: 0 done, 1 nothing matched, 2 not a command, 3 the server could not be reached
// or refused the caller.
int runControlClient(const std::vector<std::string>& arguments);

}  // namespace quorvane::master
