#pragma once
// The three system calls the Linux storage bus makes, replaceable so that a test can see the
// request it builds without a device.
#include <functional>

namespace kestrel {

struct LinuxSystemCalls {
    std::function<int(const char* path, int flags)> open;
    std::function<int(int fd, unsigned long request, void* argument)> ioctl;
    std::function<int(int fd)> close;

    // The real open(2), ioctl(2) and close(2).
    static LinuxSystemCalls real();
};

} // namespace kestrel
