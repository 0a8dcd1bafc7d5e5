// The fingerprint switch: the first row of table Switch, "open" or "close", shown as check
// box 1008; while it is off the user controls are disabled.
#include "users/main_window.h"

#include "db/conversion_error.h"
#include "db/field_text.h"
#include "db/scanner_store.h"
#include "ui/message_service.h"

#include <cassert>
#include <string>
#include <string_view>

namespace kestrel {

namespace {
constexpr std::u16string_view kOpen = u"open";
constexpr std::u16string_view kClose = u"close";

// Puts the check box back to its state before the click when the handler leaves, by any way,
// without having stored the click.
class RestoreUnlessStored {
  public:
    RestoreUnlessStored(CDialog& dialog, const bool& stored, bool before)
        : dialog_(dialog), stored_(stored), before_(before) {}
    ~RestoreUnlessStored() {
        if (!stored_)
            dialog_.CheckDlgButton(CKestrelDlg::SwitchBox, before_);
    }
    RestoreUnlessStored(const RestoreUnlessStored&) = delete;
    RestoreUnlessStored& operator=(const RestoreUnlessStored&) = delete;

  private:
    CDialog& dialog_;
    const bool& stored_;
    bool before_;
};
} // namespace

// Applies the value of the open switch set to the window; returns 1 only for exactly "open"
// (compared code unit by code unit), 0 for "close" and everything else.
int CKestrelDlg::ReadSwitchState() {
    Recordset& switches = access.store().switchSet;
    assert(switches.IsOpen());
    if (switches.IsBOF()) {
        showWindowMessage(this, u"指纹开关未设置", u"指纹开关");
        return 0;
    }
    switches.MoveFirst();
    std::u16string value;
    if (!switches.IsEOF()) {
        try {
            value = readFieldText(switches, kSwitchColumn);
        } catch (const ConversionError& error) {
            showConversionFailure(error.code());
            CheckDlgButton(SwitchBox, false);
            return 0;
        }
    }
    if (value == kClose) {
        SetUserControlsEnabled(false);
        SetDlgItemText(StatusLine, u"指纹功能已关闭!");
        CheckDlgButton(SwitchBox, false);
        return 0;
    }
    if (value == kOpen) {
        SetUserControlsEnabled(true);
        SetDlgItemText(StatusLine, u"指纹功能已开启!");
        CheckDlgButton(SwitchBox, true);
        return 1;
    }
    CheckDlgButton(SwitchBox, false);
    return 0;
}

// Stores the state the click gave the check box, without reading the stored one; switching
// on reloads the list, switching off leaves its items in place, disabled. Whenever the click
// stores nothing (the open fails or refuses, the table has no row, a store error), the check
// box goes back to the state it had before the click, so the window never shows a switch the
// file does not hold; the messages are those of each case.
void CKestrelDlg::OnSwitchClicked() {
    const bool on = IsDlgButtonChecked(SwitchBox);
    bool stored = false;
    const RestoreUnlessStored restore(*this, stored, !on);
    if (!access.OpenDatabase() || !access.OpenSwitchTable())
        return;
    Recordset& switches = access.store().switchSet;
    if (switches.IsBOF()) {
        showWindowMessage(this, u"未设置指纹开关", u"指纹开关!");
        access.CloseSwitchTable();
        access.CloseDatabase();
        return;
    }
    switches.MoveFirst();
    if (!switches.IsEOF()) {
        switches.Edit();
        switches.SetFieldValue(kSwitchColumn, on ? kOpen : kClose);
        switches.Update();
        stored = true;
        SetUserControlsEnabled(on);
        SetDlgItemText(StatusLine, on ? u"指纹功能已开启!" : u"指纹功能已关闭!");
        if (on && access.OpenUserTable()) {
            FillUserList();
            access.CloseUserTable();
        }
    }
    access.CloseSwitchTable();
    access.CloseDatabase();
}

} // namespace kestrel
