#pragma once
// The Windows services a Kestrel executable installs at start-up: the common data folder of
// the shell; for the program on real hardware also the module library (SynoAPIEx.dll) and the
// drive-letter storage bus.
namespace kestrel {

void installWindowsServices();
void installWindowsHardwareReader();

} // namespace kestrel
