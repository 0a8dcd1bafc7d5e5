#include "users/main_window.h"

#include "db/conversion_error.h"
#include "db/field_text.h"
#include "db/read_snapshot.h"
#include "db/scanner_store.h"
#include "ui/about_dialog.h"
#include "ui/dialog_template.h"
#include "ui/message_service.h"
#include "ui/strings.h"
#include "ui/system_menu.h"

#include <cassert>
#include <optional>
#include <vector>

namespace kestrel {

// A table that cannot be opened is shown as the dispatch shows every other store error: its
// Chinese description with the stop icon.
CKestrelDlg::CKestrelDlg(ScannerStore& store)
    : CDialog(kMainTemplate),
      access(
          store, [this](std::u16string_view text) { showFrameworkMessage(this, text); },
          [this](std::u16string_view text) { showFrameworkMessage(this, text, BoxIcon::Stop); }),
      enrolmentView(*this, StatusLine) {}

// Window start-up: the About item and icons, then the switch and, only when it is "open",
// the user list. Item 0 is selected without running the selection handler, so the name box
// stays empty until the administrator picks a user.
void CKestrelDlg::OnInitDialog() {
    const std::u16string about = loadString(kAboutMenuString);
    if (!about.empty())
        AppendAboutItem(about);
    SetIcons();

    // Each of the administrator's actions starts afresh (beginAction); the handlers call one
    // another within an action without doing so.
    const auto action = [this](void (CKestrelDlg::*handler)()) {
        return [this, handler] {
            beginAction();
            (this->*handler)();
        };
    };
    onCommand(UserList, action(&CKestrelDlg::OnUserSelChange));
    onCommand(AddButton, action(&CKestrelDlg::OnAddUser));
    onCommand(DeleteButton, action(&CKestrelDlg::OnDeleteUser));
    onCommand(TestButton, [this] { OnTestButton(); });
    onCommand(SwitchBox, action(&CKestrelDlg::OnSwitchClicked));
    onCommand(DeleteAllButton, action(&CKestrelDlg::OnDeleteAllUsers));
    limitEditText(NameBox);

    access.databaseFailed = false;
    if (access.OpenDatabase()) {
        if (access.OpenUserTable() && access.OpenSwitchTable() && ReadSwitchState())
            FillUserList();
        access.CloseUserTable();
        access.CloseSwitchTable();
        access.CloseDatabase();
    }
    selectUser(0);
}

// A failure ends the action it happens in, never the next one: the flag is cleared, as the
// login dialogs clear theirs at each OK press, and whatever a failed or interrupted action
// left open is closed, so that the action reads the file as it is now. A close that fails
// reports and sets the flag again, and the action stops at its first open.
void CKestrelDlg::beginAction() {
    access.databaseFailed = false;
    access.CloseDatabase();
}

void CKestrelDlg::OnSysCommand(int command) {
    if (isAboutCommand(command)) {
        CAboutDlg about;
        about.DoModal();
    }
}

namespace {

// The names read so far, appended to the list in one go when the fill ends by any way (a
// store error on its way to the dispatch included): the items read before a failure stay.
class PendingItems {
  public:
    PendingItems(CDialog& window, int list) : window_(window), list_(list) {}
    ~PendingItems() { window_.ListAddStrings(list_, names_); }
    PendingItems(const PendingItems&) = delete;
    PendingItems& operator=(const PendingItems&) = delete;
    void add(std::u16string name) { names_.push_back(std::move(name)); }

  private:
    CDialog& window_;
    int list_;
    std::vector<std::u16string> names_;
};

} // namespace

// Reloads the list from the open user set so that item i shows row i; opens and closes
// nothing. A failure keeps the items read before it (item i still row i): a name without a
// text form is reported and ends the fill with nothing selected; a store error ends it the
// same way and goes on to the dispatch.
void CKestrelDlg::FillUserList() {
    Recordset& users = access.store().userSet;
    assert(users.IsOpen());
    ListResetContent(UserList);
    if (users.IsBOF()) {
        showWindowMessage(this, u"无注册用户！", u"提示");
        return;
    }
    std::optional<std::uint32_t> unreadable;
    try {
        PendingItems items(*this, UserList);
        // One read transaction for the loop, the first move included, so no row is found
        // gone between its move and its read; it ends before the box below can show.
        const ReadSnapshot snapshot(access.store().database);
        users.MoveFirst();
        while (!users.IsEOF()) {
            items.add(readFieldText(users, kNameColumn));
            users.MoveNext();
        }
    } catch (const ConversionError& error) {
        unreadable = error.code();
    }
    if (unreadable)
        showConversionFailure(*unreadable);
    else
        selectUser(0);
}

// Shows the selected row's name, exactly as stored, in the name box; a null name shows as
// the empty text. Closes the user set and the database at its end.
void CKestrelDlg::OnUserSelChange() {
    const int selected = selectedIndex();
    if (selected < 0)
        return;
    if (!access.OpenDatabase() || !access.OpenUserTable())
        return;
    Recordset& users = access.store().userSet;
    std::optional<std::u16string> stored;
    try {
        // The moves and the read see one state of the file; the snapshot ends before a box.
        const ReadSnapshot snapshot(access.store().database);
        users.MoveFirst();
        users.Move(selected);
        stored = readFieldText(users, kNameColumn);
    } catch (const ConversionError& error) {
        showConversionFailure(error.code());
    }
    if (stored)
        SetDlgItemText(NameBox, *stored);
    access.CloseUserTable();
    access.CloseDatabase();
}

void CKestrelDlg::SetUserControlsEnabled(bool enable) {
    for (int id : {AddButton, DeleteButton, DeleteAllButton, UserList, NameLabel, NameBox})
        EnableDlgItem(id, enable);
}

void CKestrelDlg::selectUser(int index) {
    ListSetCurSel(UserList, index >= 0 && index < ListGetCount(UserList) ? index : -1);
}

int CKestrelDlg::selectedIndex() const {
    return ListGetCurSel(UserList);
}

void CKestrelDlg::repairSelection() {
    const int selected = selectedIndex();
    if (selected < 0 || selected > ListGetCount(UserList))
        selectUser(0);
}

void CKestrelDlg::dropDeletedItems(std::int64_t count) {
    for (std::int64_t i = 0; i < count && ListGetCount(UserList) > 0; ++i)
        ListDeleteString(UserList, 0);
    selectUser(0);
}

void CKestrelDlg::showConversionFailure(std::uint32_t code) {
    showFrameworkMessage(this, conversionMessage(code));
}

} // namespace kestrel
