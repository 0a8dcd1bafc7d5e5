#pragma once
// What the two administrator dialogs share: a record set over table Login with its own
// failure flag, which the dialog's data exchange clears, and a main-window object whose
// database operations and flag the dialog uses.
#include "ui/cdialog.h"
#include "users/main_window.h"

namespace kestrel {

class Recordset;

class LoginTableDialog : public CDialog {
  public:
    LoginTableDialog(int templateId, Recordset& loginSet);

    bool recordsetFailed = false;
    CKestrelDlg mainWindow;

    int OpenLoginTable();
    int CloseLoginTable();

  protected:
    // Binds no control: its only effect is clearing recordsetFailed.
    void DoDataExchange(bool saving) override;
    // Saves the data, clears the main window's flag and opens the database; on failure
    // closes it again (the open has reported already) and returns false.
    bool beginAttempt();

    Recordset& loginSet_;
};

} // namespace kestrel
