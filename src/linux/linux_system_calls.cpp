// The real system calls behind the Linux storage bus.
#include "linux/linux_system_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kestrel {

// Contract: each member forwards to the system call of the same name.
LinuxSystemCalls LinuxSystemCalls::real() {
    LinuxSystemCalls calls;
    calls.open = [](const char* path, int flags) { return ::open(path, flags); };
    calls.fstat = [](int fd, struct stat* status) { return ::fstat(fd, status); };
    calls.ioctl = [](int fd, unsigned long request, void* argument) {
        return ::ioctl(fd, request, argument);
    };
    calls.close = [](int fd) { return ::close(fd); };
    return calls;
}

} // namespace kestrel
