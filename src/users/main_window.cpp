#include "users/main_window.h"

#include "db/conversion_error.h"
#include "db/field_text.h"
#include "db/read_snapshot.h"
#include "db/scanner_objects.h"
#include "ui/about_dialog.h"
#include "ui/app_icon.h"
#include "ui/dialog_template.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"
#include "ui/strings.h"
#include "ui/system_menu.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <optional>

namespace kestrel {

CKestrelDlg::CKestrelDlg()
    : CDialog(kMainTemplate),
      ScannerAccess([this](const QString& text) { showFrameworkMessage(window(), text); }),
      windowIcon(applicationIcon()) {
    deviceHandle = -1;
}

void CKestrelDlg::DoDataExchange(bool saving) {
    if (saving)
        return;
    addButton = controlAs<QPushButton>(AddButton);
    deleteButton = controlAs<QPushButton>(DeleteButton);
    nameEdit = controlAs<QLineEdit>(NameBox);
    userList = controlAs<QListWidget>(UserList);
}

// Window start-up: the About item and icons, then the switch and, only when it is "open",
// the user list. Item 0 is selected without running the selection handler, so the name box
// stays empty until the administrator picks a user.
void CKestrelDlg::OnInitDialog() {
    setupSystemMenu(window(), loadString(kAboutMenuString),
                    [this](int command) { dispatch([this, command] { OnSysCommand(command); }); });
    window()->setWindowIcon(windowIcon);

    onCommand(UserList, [this] { OnUserSelChange(); });
    onCommand(AddButton, [this] { OnAddUser(); });
    onCommand(DeleteButton, [this] { OnDeleteUser(); });
    onCommand(TestButton, [this] { OnTestButton(); });
    onCommand(SwitchBox, [this] { OnSwitchClicked(); });
    onCommand(DeleteAllButton, [this] { OnDeleteAllUsers(); });
    limitEditText(NameBox);

    databaseFailed = false;
    if (OpenDatabase()) {
        if (OpenUserTable() && OpenSwitchTable() && ReadSwitchState())
            FillUserList();
        CloseUserTable();
        CloseSwitchTable();
        CloseDatabase();
    }
    selectUser(0);
}

void CKestrelDlg::OnSysCommand(int command) {
    if (isAboutCommand(command)) {
        CAboutDlg about;
        about.DoModal();
    }
}

// Contract: UserRecordset is open. Reloads the list so that item i shows row i; opens and
// closes nothing. A name without a text form is reported and ends the fill with the items
// read so far and nothing selected.
void CKestrelDlg::FillUserList() {
    userList->clear();
    if (UserRecordset.IsBOF()) {
        showWindowMessage(window(), QStringLiteral("无注册用户！"), QStringLiteral("提示"));
        return;
    }
    QStringList names;
    std::optional<std::uint32_t> unreadable;
    UserRecordset.MoveFirst();
    try {
        // One read transaction for the loop; it ends before the box below can show.
        const ReadSnapshot snapshot(ScannerDatabase);
        while (!UserRecordset.IsEOF()) {
            names.append(readFieldText(UserRecordset, QString::fromUtf8(kNameColumn)));
            UserRecordset.MoveNext();
        }
    } catch (const ConversionError& error) {
        unreadable = error.code();
    }
    userList->addItems(names); // the items read so far stay, also after a failure
    if (unreadable)
        showConversionFailure(*unreadable);
    else
        selectUser(0);
}

// Shows the selected row's name, exactly as stored, in the name box; a null name shows as
// the empty text. Closes UserRecordset and the database at its end.
void CKestrelDlg::OnUserSelChange() {
    const int selected = selectedIndex();
    if (selected < 0)
        return;
    if (!OpenDatabase() || !OpenUserTable())
        return;
    UserRecordset.MoveFirst();
    UserRecordset.Move(selected);
    try {
        nameEdit->setText(readFieldText(UserRecordset, QString::fromUtf8(kNameColumn)));
    } catch (const ConversionError& error) {
        showConversionFailure(error.code());
    }
    CloseUserTable();
    CloseDatabase();
}

void CKestrelDlg::SetUserControlsEnabled(bool enable) {
    for (int id : {AddButton, DeleteButton, DeleteAllButton, UserList, NameLabel, NameBox}) {
        if (QWidget* widget = control(id))
            widget->setEnabled(enable);
    }
}

void CKestrelDlg::selectUser(int index) {
    const QSignalBlocker blocker(userList);
    if (index >= 0 && index < userList->count())
        userList->setCurrentRow(index);
    else
        userList->setCurrentRow(-1);
}

int CKestrelDlg::selectedIndex() const {
    const int current = userList->currentRow();
    return current >= 0 && userList->item(current)->isSelected() ? current : -1;
}

void CKestrelDlg::repairSelection() {
    const int selected = selectedIndex();
    if (selected < 0 || selected > userList->count())
        selectUser(0);
}

void CKestrelDlg::showConversionFailure(std::uint32_t code) {
    showFrameworkMessage(window(), conversionMessage(code));
}

void CKestrelDlg::setStatusText(const QString& text) {
    SetDlgItemText(StatusLine, text);
}

void CKestrelDlg::showReaderMessage(const QString& text, const QString& caption) {
    showWindowMessage(window(), text, caption);
}

void CKestrelDlg::pause(int milliseconds) {
    sleeper().pause(milliseconds);
}

} // namespace kestrel
