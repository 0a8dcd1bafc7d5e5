// The Win32 host with the real dialog manager under Wine: the control verbs on the main
// window, the notifications that become commands (and those the program's own changes must
// not raise), the edit-box limit, and a BN_CLICKED sent to Add that enrols through the
// simulator and writes the row to the file.
#include "db/database_location.h"
#include "db/recordset.h"
#include "db/scanner_objects.h"
#include "db/template_text.h"
#include "sim/install_simulated_reader.h"
#include "tools/sample_database.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"
#include "users/main_window.h"
#include "win32/win32_window_system.h"

#include "modal_steps.h"

#include <doctest/doctest.h>
#include <functional>
#include <string>
#include <vector>
#include <windows.h>

// The Windows headers rename these to their UTF-16 functions; here they are CDialog's verbs.
#undef GetDlgItemText
#undef SetDlgItemText
#undef GetWindowText
#undef SetWindowText

using namespace kestrel;
using kestrel_test::runWithSteps;

namespace {

// Records every box and answers OK; records every pause and returns at once. Installed for its
// lifetime.
struct Recorder final : MessageService, Sleeper {
    Recorder() {
        setMessageService(this);
        setSleeper(this);
    }
    ~Recorder() override {
        setMessageService(nullptr);
        setSleeper(nullptr);
    }
    std::vector<std::u16string> boxes;
    std::vector<int> pauses;
    void frameworkBox(const CDialog*, std::u16string_view text, BoxIcon) override {
        boxes.emplace_back(text);
    }
    int windowBox(const CDialog*, std::u16string_view text, std::u16string_view,
                  BoxButtons) override {
        boxes.emplace_back(text);
        return IDOK;
    }
    void pause(int milliseconds) override { pauses.push_back(milliseconds); }
};

// A sample database in a folder of its own, which the program's folder lookup names.
struct SampleFolder {
    std::u16string folder;
    SampleFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::wstring path =
            std::wstring(temp) + L"kestrel-host-test-" + std::to_wstring(GetCurrentProcessId());
        folder.assign(path.begin(), path.end());
        std::u16string error;
        REQUIRE(writeSampleDatabase(databasePathIn(folder), &error));
        setCommonDataFolderLookup([f = folder] { return std::optional<std::u16string>(f); });
    }
    ~SampleFolder() {
        ScannerDatabase.Close();
        setCommonDataFolderLookup({});
        const std::u16string file = databasePathIn(folder);
        DeleteFileW(std::wstring(file.begin(), file.end()).c_str());
    }
};

void click(HWND window, int id) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

} // namespace

TEST_CASE("a BN_CLICKED on Add enrols through the simulator and the row is in the file") {
    installWin32WindowSystem();
    Recorder recorder;
    installSimulatedReader(SimScript{});
    SampleFolder sample;

    CKestrelDlg window;
    std::u16string status;
    std::vector<std::u16string> items;
    std::u16string nameAfter;
    const bool stepsRan = runWithSteps(window, [&](HWND w) {
        // The switch of the sample is "open": the list was loaded (empty: one box).
        CHECK(window.IsDlgButtonChecked(CKestrelDlg::SwitchBox));
        window.SetDlgItemText(CKestrelDlg::NameBox, u"王芳");
        click(w, CKestrelDlg::AddButton);
        status = window.GetDlgItemText(CKestrelDlg::StatusLine);
        for (int i = 0; i < window.userList.GetCount(); ++i)
            items.push_back(window.userList.GetText(i));
        nameAfter = window.GetDlgItemText(CKestrelDlg::NameBox);
    });
    CHECK(stepsRan);
    CHECK(status == u"注册成功!");
    REQUIRE(items.size() == 1u);
    CHECK(items[0] == u"王芳");
    CHECK(nameAfter == u"");
    CHECK(recorder.boxes == std::vector<std::u16string>{u"无注册用户！"});

    Database db;
    db.Open(databasePathIn(sample.folder), false, true, kConnectText);
    Recordset users(db);
    users.Open(Recordset::dbOpenDynaset, kUserStatement, 0);
    REQUIRE(!users.IsBOF());
    users.MoveFirst();
    CHECK(std::get<std::u16string>(users.GetFieldValue(kNameColumn)) == u"王芳");
    TemplateBytes expected{};
    const SimTemplate first = SimulatedModule::templateForSeed(1);
    std::copy(first.begin(), first.end(), expected.begin());
    CHECK(std::get<std::u16string>(users.GetFieldValue(kTemplateColumn)) ==
          templateColumnText(expected));
    db.Close();
}

TEST_CASE("the program's own changes raise no command; the administrator's do") {
    installWin32WindowSystem();
    Recorder recorder;
    installSimulatedReader(SimScript{});
    SampleFolder sample;
    addSampleUsers(databasePathIn(sample.folder), {u"a", u"b"});

    CKestrelDlg window;
    const bool stepsRan = runWithSteps(window, [&](HWND w) {
        HWND list = GetDlgItem(w, CKestrelDlg::UserList);
        CHECK(window.userList.GetCount() == 2);
        CHECK(window.userList.GetCurSel() == 0); // selected by the start-up, no handler ran
        CHECK(window.GetDlgItemText(CKestrelDlg::NameBox) == u"");
        window.userList.SetCurSel(1);
        CHECK(window.GetDlgItemText(CKestrelDlg::NameBox) == u"");
        // A selection the administrator makes is a command: LBN_SELCHANGE shows the name.
        SendMessageW(w, WM_COMMAND, MAKEWPARAM(CKestrelDlg::UserList, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        CHECK(window.GetDlgItemText(CKestrelDlg::NameBox) == u"b");
        // Setting the check box runs no handler: the file keeps "open".
        window.CheckDlgButton(CKestrelDlg::SwitchBox, false);
        CHECK(!window.IsDlgButtonChecked(CKestrelDlg::SwitchBox));
        // The edit-box limit on a text set by the program and on a megabyte pasted.
        window.SetDlgItemText(CKestrelDlg::NameBox, std::u16string(60, u'x'));
        CHECK(window.GetDlgItemText(CKestrelDlg::NameBox, 100) == std::u16string(50, u'x'));
        window.SetDlgItemText(CKestrelDlg::NameBox, u"");
        const std::wstring megabyte(1 << 20, L'\u6307');
        SendDlgItemMessageW(w, CKestrelDlg::NameBox, EM_REPLACESEL, TRUE,
                            reinterpret_cast<LPARAM>(megabyte.c_str()));
        CHECK(window.GetDlgItemText(CKestrelDlg::NameBox, 100) == std::u16string(50, u'\u6307'));
        // Disabled and enabled by verb.
        window.SetUserControlsEnabled(false);
        CHECK(!IsWindowEnabled(GetDlgItem(w, CKestrelDlg::AddButton)));
        window.SetUserControlsEnabled(true);
        CHECK(IsWindowEnabled(list));
    });
    CHECK(stepsRan);
    {
        Database db;
        db.Open(databasePathIn(sample.folder), false, true, kConnectText);
        Recordset sw(db);
        sw.Open(Recordset::dbOpenDynaset, kSwitchStatement, 0);
        sw.MoveFirst();
        CHECK(std::get<std::u16string>(sw.GetFieldValue(kSwitchColumn)) == u"open");
        db.Close();
    }
}
