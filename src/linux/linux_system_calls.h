#pragma once
// The system calls the Linux storage bus makes, replaceable so that a test can see the request
// it builds, and give any answer or failure, without a device.
#include <functional>
#include <sys/stat.h>

namespace kestrel {

// Contract: each member behaves as its system call does: -1 with errno set on failure.
struct LinuxSystemCalls {
    std::function<int(const char* path, int flags)> open;
    std::function<int(int fd, struct stat* status)> fstat;
    std::function<int(int fd, unsigned long request, void* argument)> ioctl;
    std::function<int(int fd)> close;

    // The real open(2), fstat(2), ioctl(2) and close(2).
    static LinuxSystemCalls real();
};

} // namespace kestrel
