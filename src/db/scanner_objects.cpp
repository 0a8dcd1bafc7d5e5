// The database object and the four record sets the program shares for its whole life
// (scanner_objects.h).
#include "db/scanner_objects.h"

namespace kestrel {

// Defined in one file, database first: the sets are destroyed before it (reverse order), and
// binding a set only records the reference, so nothing is touched before main.
Database ScannerDatabase;
Recordset LoginRecordset(ScannerDatabase);
Recordset LoginModifyRecordset(ScannerDatabase);
Recordset UserRecordset(ScannerDatabase);
Recordset SwitchRecordset(ScannerDatabase);

} // namespace kestrel
