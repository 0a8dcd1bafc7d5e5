#pragma once
// The administrator's working window: the user list of table USER, the name box, the
// fingerprint switch, Add and the two delete buttons. List item i always stands for row i of
// USER in record-set order; the selection display, Add and delete rely on it.
#include "db/scanner_access.h"
#include "ui/cdialog.h"
#include "users/main_window_enrolment.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

struct ScannerStore;

class CKestrelDlg : public CDialog {
  public:
    // Controls of the window.
    enum Control {
        StatusLine = 1010,
        SwitchBox = 1008,
        NameLabel = 1007,
        NameBox = 1006,
        UserList = 1005,
        AddButton = 1000,
        DeleteButton = 1002,
        DeleteAllButton = 1004,
        TestButton = 1003,
    };

    // store must outlive the window.
    explicit CKestrelDlg(ScannerStore& store);

    // The window's open and close bracket over the store, with its databaseFailed flag.
    ScannerAccess access;
    // What the enrolment sees of this window: the status line, window boxes, the pauses.
    MainWindowEnrolment enrolmentView;

    // The list (its caller has the user set open) and the selection display.
    void FillUserList();
    void OnUserSelChange();
    void SetUserControlsEnabled(bool enable);
    void OnTestButton() {}

    // The fingerprint switch.
    int ReadSwitchState();
    void OnSwitchClicked();

    // Adding a user: 0 free, 1 present among the first 100 rows, 255 table full.
    int FindUserByName(std::u16string_view name);
    void OnAddUser();

    // Deleting users.
    void OnDeleteUser();
    void OnDeleteAllUsers();

    // The system-menu command handler: 16 to 31 open the About box.
    void OnSysCommand(int command) override;

  protected:
    void OnInitDialog() override;

  private:
    void beginAction();         // clears the failure flag as an administrator's action starts
    int selectedIndex() const;  // -1 when no item is selected
    void selectUser(int index); // sets the selection without running a handler
    void repairSelection();     // item 0 when nothing (valid) is selected
    void dropDeletedItems(std::int64_t count); // the first count items, whose rows are gone
    void showConversionFailure(std::uint32_t code);
};

} // namespace kestrel
