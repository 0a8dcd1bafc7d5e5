#include "users/name_scan.h"

#include "db/conversion_error.h"
#include "db/field_text.h"
#include "db/read_snapshot.h"
#include "db/scanner_store.h"

#include <cassert>

namespace kestrel {

NameScan scanUserNames(ScannerStore& store, std::u16string_view name, int rowLimit,
                       bool stopAtUnreadable) {
    Recordset& users = store.userSet;
    assert(users.IsOpen() && !users.IsBOF() && rowLimit > 0);
    NameScan scan;
    // The moves' check that a row is there and the read of its name see one state of the file.
    const ReadSnapshot snapshot(store.database);
    users.MoveFirst();
    while (!users.IsEOF() && scan.rowsRead < rowLimit) {
        ++scan.rowsRead;
        try {
            if (readFieldText(users, kNameColumn) == name) {
                scan.match = scan.rowsRead - 1;
                break;
            }
        } catch (const ConversionError& error) {
            scan.unreadable.push_back(error.code());
            if (stopAtUnreadable)
                break;
        }
        users.MoveNext();
    }
    return scan;
}

} // namespace kestrel
