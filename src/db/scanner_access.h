#pragma once
// The open and close bracket every action uses, over the program's store, with its failure
// flag. While the flag is set every operation refuses at once and returns 0; opening what is
// open and closing what is closed both succeed. Each window holds one of these: the main
// window clears its databaseFailed as each of the administrator's actions begins, a login
// dialog at each OK press.
#include <functional>
#include <string_view>

namespace kestrel {

class Recordset;
struct ScannerStore;

// What the administrator is shown when the database file cannot be opened or closed.
inline constexpr std::u16string_view kDatabaseFailureText = u"数据库连接失败!";

// Shows one text to the administrator.
using FailureReport = std::function<void(std::u16string_view)>;

class ScannerAccess {
  public:
    // reportFailure shows "数据库连接失败!" to the administrator (a framework message box);
    // reportTableFailure, when given, shows the Chinese description of a store error that
    // kept a table's record set from opening or closing (without it such a failure is silent).
    ScannerAccess(ScannerStore& store, FailureReport reportFailure,
                  FailureReport reportTableFailure = {});

    ScannerStore& store() const { return store_; }

    bool databaseFailed = false;

    // Opens the store's database at the path under the common data folder. A failed folder lookup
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

    ScannerStore& store_;
    FailureReport reportFailure_;
    FailureReport reportTableFailure_;
};

// The record-set half of the bracket, shared with the login dialogs' own flags: a store
// failure sets the flag and, when report is given, shows the error's description through it
// (the login dialogs give none and stay silent).
int openRecordset(Recordset& set, bool& failed, std::u16string_view statement,
                  const FailureReport& report = {});
int closeRecordset(Recordset& set, bool& failed, const FailureReport& report = {});

} // namespace kestrel
