// The open and close bracket every action uses, with its failure flag (scanner_access.h).
#include "db/scanner_access.h"

#include "db/database_error.h"
#include "db/database_location.h"
#include "db/recordset.h"
#include "db/scanner_store.h"

#include <utility>

namespace kestrel {

namespace {

void reportStoreError(const FailureReport& report, const DatabaseError& error) {
    if (report)
        report(error.shownText());
}

} // namespace

ScannerAccess::ScannerAccess(ScannerStore& store, FailureReport reportFailure,
                             FailureReport reportTableFailure)
    : store_(store), reportFailure_(std::move(reportFailure)),
      reportTableFailure_(std::move(reportTableFailure)) {}

// Returns 1 when the database is open afterwards. Refuses (0) while the flag is set and
// does nothing (1) when it is open already. A failed folder lookup returns 0 with no message
// and the flag clear, so the next call tries again. A path longer than kMaxDatabasePath
// (so that it fits a 260-unit path buffer with its terminator) counts as a file that cannot
// be opened: like a failed Open it is reported, sets the flag and returns 0.
int ScannerAccess::OpenDatabase() {
    if (databaseFailed)
        return 0;
    if (store_.database.IsOpen())
        return 1;
    const std::optional<std::u16string> folder = commonDataFolder();
    if (!folder)
        return 0;
    const std::u16string path = databasePathIn(*folder);
    if (path.size() > kMaxDatabasePath)
        return databaseFailure();
    try {
        store_.database.Open(path, false, false, kConnectText);
        return 1;
    } catch (const DatabaseError&) {
        return databaseFailure();
    }
}

// Returns 1 when the database is closed afterwards (its record sets closed first). Refuses
// (0) while the flag is set, leaving the database as it is. A failed close is reported, sets
// the flag and returns 0.
int ScannerAccess::CloseDatabase() {
    if (databaseFailed)
        return 0;
    if (!store_.database.IsOpen())
        return 1;
    try {
        store_.database.Close();
        return 1;
    } catch (const DatabaseError&) {
        return databaseFailure();
    }
}

// Reports the failure once, sets the flag (so every later call refuses silently), returns 0.
int ScannerAccess::databaseFailure() {
    reportFailure_(kDatabaseFailureText);
    databaseFailed = true;
    return 0;
}

int ScannerAccess::OpenUserTable() {
    return openRecordset(store_.userSet, databaseFailed, kUserStatement, reportTableFailure_);
}

int ScannerAccess::CloseUserTable() {
    return closeRecordset(store_.userSet, databaseFailed, reportTableFailure_);
}

int ScannerAccess::OpenSwitchTable() {
    return openRecordset(store_.switchSet, databaseFailed, kSwitchStatement, reportTableFailure_);
}

int ScannerAccess::CloseSwitchTable() {
    return closeRecordset(store_.switchSet, databaseFailed, reportTableFailure_);
}

// Returns 1 when set is open afterwards. Refuses (0) while failed is set. An open set is left
// as it is (the statement is not run again: its rows, additions, deletions and position
// stay). A store failure (a missing table, say) sets failed, shows the error's description
// through report when one is given and returns 0; the flag keeps the rest of the action from
// reporting again.
int openRecordset(Recordset& set, bool& failed, std::u16string_view statement,
                  const FailureReport& report) {
    if (failed)
        return 0;
    if (set.IsOpen())
        return 1;
    try {
        set.Open(Recordset::dbOpenDynaset, statement, 0);
        return 1;
    } catch (const DatabaseError& error) {
        failed = true;
        reportStoreError(report, error);
        return 0;
    }
}

// Returns 1 when set is closed afterwards. Refuses (0) while failed is set, leaving the set
// open if it was. A store failure sets failed, shows the error's description through report
// when one is given and returns 0.
int closeRecordset(Recordset& set, bool& failed, const FailureReport& report) {
    if (failed)
        return 0;
    if (!set.IsOpen())
        return 1;
    try {
        set.Close();
        return 1;
    } catch (const DatabaseError& error) {
        failed = true;
        reportStoreError(report, error);
        return 0;
    }
}

} // namespace kestrel
