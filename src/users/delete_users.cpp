// Deleting one user (named in the name box, after a confirmation) or all users.
#include "users/main_window.h"

#include "db/database_error.h"
#include "db/delete_batch.h"
#include "db/scanner_store.h"
#include "ui/message_service.h"
#include "users/name_scan.h"

#include <limits>
#include <string>
#include <string_view>

namespace kestrel {

namespace {
constexpr std::u16string_view kHint = u"提示";
constexpr std::u16string_view kDeleteCaption = u"删除用户";
} // namespace

// Deletes the first row whose name equals the name box. The list item that goes is the one
// at the deleted row's position, so the list keeps matching the table even when the name box
// names another row than the selected item.
void CKestrelDlg::OnDeleteUser() {
    if (ListGetCount(UserList) == 0)
        return;
    repairSelection();
    const std::u16string name = GetDlgItemText(NameBox);
    if (name.empty()) {
        showWindowMessage(this, u"姓名不能为空！请在列表中选择要删除的用户", kHint);
        return;
    }
    if (!access.OpenDatabase() || !access.OpenUserTable())
        return;
    Recordset& users = access.store().userSet;
    if (users.IsBOF()) {
        showWindowMessage(this, u"无注册用户！", kHint);
        access.CloseUserTable();
        access.CloseDatabase();
        return;
    }

    const NameScan scan =
        scanUserNames(access.store(), name, std::numeric_limits<int>::max(), true);
    if (!scan.unreadable.empty()) {
        showConversionFailure(scan.unreadable.front());
        access.CloseUserTable();
        access.CloseDatabase();
        return;
    }
    if (!scan.match) {
        showWindowMessage(this, u"该用户未注册！请在列表中选择要删除的用户", kDeleteCaption);
    } else if (showWindowMessage(this, u"您确定要删除该用户吗？", kDeleteCaption,
                                 BoxButtons::OkCancel) == IDOK) {
        // A row another program deleted during the confirmation is gone either way.
        users.Delete();
        const int position = *scan.match;
        const int selected = selectedIndex();
        if (position < ListGetCount(UserList))
            ListDeleteString(UserList, position); // the program's change, runs no handler
        // The selected item stays selected when another row went; when it went itself, its
        // predecessor (or the new first item) takes its place.
        int next = -1;
        if (ListGetCount(UserList) > 0) {
            if (selected != position && selected >= 0)
                next = selected > position ? selected - 1 : selected;
            else
                next = position == 0 ? 0 : position - 1;
        }
        selectUser(next);
        OnUserSelChange();
    }
    SetDlgItemText(NameBox, u"");
    access.CloseUserTable();
    access.CloseDatabase();
}

// Deletes every row after one confirmation, then reloads the list either way. Rows deleted
// before a database error stay deleted and their items leave the list (the deletes go from
// the first row on, so they are its first items); the error then ends the handler.
void CKestrelDlg::OnDeleteAllUsers() {
    if (ListGetCount(UserList) == 0)
        return;
    repairSelection();
    if (!access.OpenDatabase() || !access.OpenUserTable())
        return;
    Recordset& users = access.store().userSet;
    if (users.IsBOF()) {
        showWindowMessage(this, u"无注册用户！", kHint);
    } else {
        users.MoveFirst();
        if (showWindowMessage(this, u"您确定要删除所有用户吗？", kDeleteCaption,
                              BoxButtons::OkCancel) == IDOK) {
            // One write transaction for every delete; rows deleted before an error stay
            // deleted.
            const std::int64_t before = users.liveRowCount();
            try {
                DeleteBatch batch(users);
                while (!users.IsEOF()) {
                    users.Delete();
                    users.MoveNext();
                }
                batch.commit();
            } catch (const DatabaseError&) {
                dropDeletedItems(before - users.liveRowCount());
                throw;
            }
        }
        FillUserList();
        SetDlgItemText(NameBox, u"");
    }
    access.CloseUserTable();
    access.CloseDatabase();
}

} // namespace kestrel
