#pragma once
// The start-up steps of a Windows executable before the login dialog: the common control
// classes registered, OLE initialised for the thread (its result ignored), the Win32 window
// system and the Windows services installed, and the database able to open the scanner's Jet
// file through ODBC.
#include <windows.h>

namespace kestrel {

struct ScannerStore;

void prepareWin32Process(ScannerStore& store);

} // namespace kestrel
