#pragma once
// The Linux services a Kestrel executable installs at start-up: the common data folder from
// XDG_DATA_DIRS. The reader's services (storage bus, module library) are installed by
// installHardwareReader or by the simulator.
namespace kestrel {

void installLinuxServices();

} // namespace kestrel
