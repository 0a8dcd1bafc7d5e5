#pragma once
// The administrator's working window: the user list of table USER, the name box, the
// fingerprint switch, Add and the two delete buttons. List item i always stands for row i of
// USER in record-set order; the selection display, Add and delete rely on it.
#include "db/scanner_access.h"
#include "reader/enrolment_window.h"
#include "ui/cdialog.h"
#include "ui/controls.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class CKestrelDlg : public CDialog, public ScannerAccess, public EnrolmentWindow {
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

    CKestrelDlg();

    // The control members, bound by the data exchange at each start-up of the window.
    CButton addButton;
    CButton deleteButton;
    CEdit nameEdit;
    CListBox userList;

    // The list (its caller has UserRecordset open) and the selection display.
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

    // EnrolmentWindow: the status line, the reader's message box and the pauses.
    void setStatusText(std::u16string_view text) override;
    void showReaderMessage(std::u16string_view text, std::u16string_view caption) override;
    void pause(int milliseconds) override;

  protected:
    void OnInitDialog() override;
    void DoDataExchange(bool saving) override;

  private:
    void beginAction();         // clears the failure flag as an administrator's action starts
    int selectedIndex() const;  // -1 when no item is selected
    void selectUser(int index); // sets the selection without running a handler
    void repairSelection();     // item 0 when nothing (valid) is selected
    void dropDeletedItems(std::int64_t count); // the first count items, whose rows are gone
    void showConversionFailure(std::uint32_t code);
};

} // namespace kestrel
