#pragma once
// The module's state during one enrolment, kept by whoever runs the enrolment and handed to it.
#include <cstdint>

namespace kestrel {

struct ModuleState {
    std::int32_t deviceHandle = -1;  // the open module, -1 when none is open
    std::int32_t templateLength = 0; // written by the template upload; never read
};

} // namespace kestrel
