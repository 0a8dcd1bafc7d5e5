// What the two administrator dialogs share (login_table_dialog.h).
#include "admin/login_table_dialog.h"

#include "db/scanner_store.h"
#include "ui/message_service.h"

namespace kestrel {

LoginTableDialog::LoginTableDialog(int templateId, ScannerStore& store, Recordset& loginSet)
    : CDialog(templateId),
      access(store, [this](std::u16string_view text) { showFrameworkMessage(this, text); }),
      loginSet_(loginSet) {}

void LoginTableDialog::DoDataExchange(bool) {
    // Clears the flag so openRecordset and closeRecordset start each attempt without an earlier
    // failure.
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
    access.databaseFailed = false;
    if (access.OpenDatabase())
        return true;
    // After a failed open the database is closed again, and the caller returns without touching
    // the table.
    access.CloseDatabase();
    return false;
}

} // namespace kestrel
