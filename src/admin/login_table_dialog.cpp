// What the two administrator dialogs share (login_table_dialog.h).
#include "admin/login_table_dialog.h"

#include "db/scanner_objects.h"

namespace kestrel {

LoginTableDialog::LoginTableDialog(int templateId, Recordset& loginSet)
    : CDialog(templateId), loginSet_(loginSet) {}

void LoginTableDialog::DoDataExchange(bool) {
    recordsetFailed = false;
}

int LoginTableDialog::OpenLoginTable() {
    return openRecordset(loginSet_, recordsetFailed, kLoginStatement);
}

int LoginTableDialog::CloseLoginTable() {
    return closeRecordset(loginSet_, recordsetFailed);
}

bool LoginTableDialog::beginAttempt() {
    DoDataExchange(true);
    mainWindow.databaseFailed = false;
    if (mainWindow.OpenDatabase())
        return true;
    mainWindow.CloseDatabase();
    return false;
}

} // namespace kestrel
