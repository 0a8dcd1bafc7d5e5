#pragma once
// What the two administrator dialogs share: the open and close bracket over the store with
// its own database flag, cleared at each OK press, and a record set over table Login with its
// own failure flag, which the dialog's data exchange clears.
#include "db/scanner_access.h"
#include "ui/cdialog.h"

namespace kestrel {

class Recordset;
struct ScannerStore;

class LoginTableDialog : public CDialog {
  public:
    // store must outlive the dialog; loginSet is the dialog's own set of the store.
    LoginTableDialog(int templateId, ScannerStore& store, Recordset& loginSet);

    // The dialog's bracket over the store, with its databaseFailed flag.
    ScannerAccess access;
    bool recordsetFailed = false;

    int OpenLoginTable();
    int CloseLoginTable();

  protected:
    // Binds no control: its only effect is clearing recordsetFailed.
    void DoDataExchange(bool saving) override;
    // Saves the data, clears the database flag and opens the database; on failure closes it
    // again (the open has reported already) and returns false.
    bool beginAttempt();

    Recordset& loginSet_;
};

} // namespace kestrel
