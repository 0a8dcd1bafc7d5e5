#include "users/name_scan.h"

#include "db/conversion_error.h"
#include "db/field_text.h"
#include "db/read_snapshot.h"
#include "db/scanner_objects.h"

#include <cassert>

namespace kestrel {

NameScan scanUserNames(std::u16string_view name, int rowLimit, bool stopAtUnreadable) {
    assert(UserRecordset.IsOpen() && !UserRecordset.IsBOF() && rowLimit > 0);
    NameScan scan;
    // The moves' check that a row is there and the read of its name see one state of the file.
    const ReadSnapshot snapshot(ScannerDatabase);
    UserRecordset.MoveFirst();
    while (!UserRecordset.IsEOF() && scan.rowsRead < rowLimit) {
        ++scan.rowsRead;
        try {
            if (readFieldText(UserRecordset, kNameColumn) == name) {
                scan.match = scan.rowsRead - 1;
                break;
            }
        } catch (const ConversionError& error) {
            scan.unreadable.push_back(error.code());
            if (stopAtUnreadable)
                break;
        }
        UserRecordset.MoveNext();
    }
    return scan;
}

} // namespace kestrel
