// What the kernel says about the server under test: resident memory and CPU time used.
#pragma once

#include <sys/types.h>

namespace quorvane::bench {

// VmRSS in KiB, or -1 when the process cannot be read.
long residentKiB(pid_t pid);
// User plus system CPU seconds, or -1.
double cpuSeconds(pid_t pid);

}  // namespace quorvane::bench
