#pragma once
// The open and close bracket every action uses, with its failure flag. While the flag is set
// every operation refuses at once and returns 0; opening what is open and closing what is
// closed both succeed. The main window carries one of these (its databaseFailed flag).
#include <functional>
#include <string_view>

namespace kestrel {

class Recordset;

// What the administrator is shown when the database file cannot be opened or closed.
inline constexpr std::u16string_view kDatabaseFailureText = u"数据库连接失败!";

class ScannerAccess {
  public:
    // reportFailure shows "数据库连接失败!" to the administrator (a framework message box).
    explicit ScannerAccess(std::function<void(std::u16string_view)> reportFailure);

    bool databaseFailed = false;

    // Opens ScannerDatabase at the path under the common data folder. A failed folder lookup
    // returns 0 silently with the flag clear; a path longer than kMaxDatabasePath or a failed
    // open reports kDatabaseFailureText once, sets the flag and returns 0.
    int OpenDatabase();
    int CloseDatabase();
    int OpenUserTable();
    int CloseUserTable();
    int OpenSwitchTable();
    int CloseSwitchTable();

  private:
    int databaseFailure();

    std::function<void(std::u16string_view)> reportFailure_;
};

// The record-set half of the bracket, shared with the login dialogs' own flags: no message,
// the flag set on a store failure.
int openRecordset(Recordset& set, bool& failed, std::u16string_view statement);
int closeRecordset(Recordset& set, bool& failed);

} // namespace kestrel
