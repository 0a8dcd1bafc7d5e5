// Adding a user: the duplicate-and-capacity check over the first 100 rows, the two-capture
// enrolment, and one new row holding the name and the template text.
#include "users/main_window.h"

#include "db/database_error.h"
#include "db/scanner_store.h"
#include "db/template_text.h"
#include "reader/capture_template.h"
#include "ui/message_service.h"
#include "users/name_scan.h"

#include <cassert>
#include <string>
#include <string_view>

namespace kestrel {

namespace {
constexpr int kUserLimit = 100;
constexpr int kNameFree = 0;
constexpr int kNamePresent = 1;
constexpr int kTableFull = 255;
constexpr std::u16string_view kAddCaption = u"添加用户!";
} // namespace

// Compares the first 100 rows of the open user set, each before it is counted, so a match on
// the 100th row still gives 1. A stored name without a text form counts as no match and the
// scan goes on, so that a later duplicate is still found; such names are reported once the
// scan has ended.
int CKestrelDlg::FindUserByName(std::u16string_view name) {
    assert(access.store().userSet.IsOpen() && !name.empty());
    if (access.store().userSet.IsBOF())
        return kNameFree;
    const NameScan scan = scanUserNames(access.store(), name, kUserLimit, false);
    for (const std::uint32_t code : scan.unreadable)
        showConversionFailure(code);
    if (scan.match)
        return kNamePresent;
    return scan.rowsRead >= kUserLimit ? kTableFull : kNameFree;
}

void CKestrelDlg::OnAddUser() {
    if (!access.OpenDatabase() || !access.OpenUserTable())
        return;
    Recordset& users = access.store().userSet;
    TemplateBytes area{};
    const std::u16string name = GetDlgItemText(NameBox);

    const auto finish = [this] {
        access.CloseUserTable();
        access.CloseDatabase();
    };

    if (name.empty()) {
        showWindowMessage(this, u"姓名不能为空!", kAddCaption);
        return finish();
    }
    switch (FindUserByName(name)) {
    case kNamePresent:
        showWindowMessage(this, u"用户已注册，请重新填写姓名!", kAddCaption);
        return finish();
    case kTableFull:
        showWindowMessage(this, u"用户已满!", kAddCaption);
        return finish();
    default:
        break;
    }

    ModuleState module;
    if (!CaptureTemplate(enrolmentView, module, area.data())) {
        SetDlgItemText(StatusLine, u"注册失败!");
        return finish();
    }

    try {
        users.AddNew();
    } catch (const DatabaseError&) {
        access.databaseFailed = true;
        SetDlgItemText(StatusLine, u"注册失败!");
        return finish();
    }
    bool written = false;
    try {
        // The row comes into being only at Update, with both columns at once: no failure
        // leaves a name without its template.
        users.SetFieldValue(kNameColumn, name);
        users.SetFieldValue(kTemplateColumn, templateColumnText(area));
        users.Update();
        written = true;
        SetDlgItemText(StatusLine, u"注册成功!");
        const int previous = selectedIndex();
        FillUserList();
        selectUser(previous);
        OnUserSelChange();
        SetDlgItemText(NameBox, u"");
    } catch (const DatabaseError& error) {
        access.databaseFailed = true;
        if (!written)
            SetDlgItemText(StatusLine,
                           u"注册失败!"); // the status line never claims a row the file lacks
        showFrameworkMessage(this, error.description());
    }
    finish();
}

} // namespace kestrel
