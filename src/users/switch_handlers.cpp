// The fingerprint switch: the first row of table Switch, "open" or "close", shown as check
// box 1008; while it is off the user controls are disabled.
#include "users/main_window.h"

#include "db/conversion_error.h"
#include "db/field_text.h"
#include "db/scanner_objects.h"
#include "ui/message_service.h"

#include <QCheckBox>
#include <QDialog>
#include <QSignalBlocker>

namespace kestrel {

namespace {
const QString kOpen = QStringLiteral("open");
const QString kClose = QStringLiteral("close");
} // namespace

// Contract: SwitchRecordset is open. Applies the stored value to the window; returns 1 only
// for exactly "open" (compared code unit by code unit), 0 for "close" and everything else.
int CKestrelDlg::ReadSwitchState() {
    auto* box = controlAs<QCheckBox>(SwitchBox);
    const QSignalBlocker blocker(box);
    if (SwitchRecordset.IsBOF()) {
        showWindowMessage(window(), QStringLiteral("指纹开关未设置"), QStringLiteral("指纹开关"));
        return 0;
    }
    SwitchRecordset.MoveFirst();
    QString value;
    if (!SwitchRecordset.IsEOF()) {
        try {
            value = readFieldText(SwitchRecordset, QString::fromUtf8(kSwitchColumn));
        } catch (const ConversionError& error) {
            showConversionFailure(error.code());
            box->setChecked(false);
            return 0;
        }
    }
    if (value == kClose) {
        SetUserControlsEnabled(false);
        setStatusText(QStringLiteral("指纹功能已关闭!"));
        box->setChecked(false);
        return 0;
    }
    if (value == kOpen) {
        SetUserControlsEnabled(true);
        setStatusText(QStringLiteral("指纹功能已开启!"));
        box->setChecked(true);
        return 1;
    }
    box->setChecked(false);
    return 0;
}

// Stores the state the click gave the check box, without reading the stored one; switching
// on reloads the list, switching off leaves its items in place, disabled.
void CKestrelDlg::OnSwitchClicked() {
    if (!OpenDatabase() || !OpenSwitchTable())
        return;
    const bool on = controlAs<QCheckBox>(SwitchBox)->isChecked();
    if (SwitchRecordset.IsBOF()) {
        showWindowMessage(window(), QStringLiteral("未设置指纹开关"), QStringLiteral("指纹开关!"));
        CloseSwitchTable();
        CloseDatabase();
        return;
    }
    SwitchRecordset.MoveFirst();
    if (!SwitchRecordset.IsEOF()) {
        SwitchRecordset.Edit();
        SwitchRecordset.SetFieldValue(QString::fromUtf8(kSwitchColumn), on ? kOpen : kClose);
        SwitchRecordset.Update();
        SetUserControlsEnabled(on);
        setStatusText(on ? QStringLiteral("指纹功能已开启!") : QStringLiteral("指纹功能已关闭!"));
        if (on && OpenUserTable()) {
            FillUserList();
            CloseUserTable();
        }
    }
    CloseSwitchTable();
    CloseDatabase();
}

} // namespace kestrel
