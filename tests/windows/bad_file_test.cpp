// Bad files under Wine, in the real Win32 main window: a read-only file, a file without the USER
// table and a file that is not a database, each made so after the window has started. Every
// action says in Chinese what went wrong, none silences the next, the file keeps what it held
// and the list matches it; once the file is repaired the next add stores its user.

// First, before the Windows headers rename its GetDlgItemText and SetDlgItemText.
#include "users/main_window.h"

#include "db/database_location.h"
#include "db/utf8_text.h"
#include "doctest_u16.h"
#include "modal_steps.h"
#include "recording_services.h"
#include "scanner_file.h"
#include "sim/install_simulated_reader.h"
#include "store_test_helpers.h"
#include "win32/win32_window_system.h"
#include "wine_unix_name.h"

#include <doctest/doctest.h>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

#undef GetDlgItemText
#undef SetDlgItemText

using namespace kestrel;
using namespace kestrel_test;
using kestrel::test::RecordedBox;
using kestrel::test::RecordingServices;

namespace {

std::wstring widePath(const std::u16string& path) {
    return std::wstring(path.begin(), path.end());
}

// The Unix name Wine gives path.
std::string unixName(const std::u16string& path) {
    const std::optional<std::string> name = wineUnixName(widePath(path));
    REQUIRE(name.has_value());
    return *name;
}

bool openableForWriting(const std::u16string& path) {
    HANDLE file =
        CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// Makes the file read-only to Windows programs, or writable again. The read-only attribute is
// the Windows way, but Wine keeps it as the Unix permission bits, which do not stop root (as
// these tests run); so the file is also made immutable, by the host's chattr, which Wine
// starts as a Unix program. Either way the file must then refuse to open for writing.
void setReadOnly(const std::u16string& path, bool readOnly) {
    // An immutable file's attributes cannot change: the attribute goes on first, off last.
    const std::wstring file = widePath(path);
    if (readOnly) {
        REQUIRE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        REQUIRE((GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
    }
    std::wstring command = L"Z:\\usr\\bin\\chattr ";
    command += readOnly ? L"+i \"" : L"-i \"";
    const std::string unix = unixName(path);
    command += widePath(fromUtf8(unix)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    REQUIRE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &process));
    if (process.hProcess) {
        WaitForSingleObject(process.hProcess, 30000); // a guard against a hung tool
        CloseHandle(process.hProcess);
    }
    if (process.hThread)
        CloseHandle(process.hThread);
    // The tool runs outside Wine's process table: its effect is what is waited for.
    for (int tries = 0; tries < 500 && openableForWriting(path) == readOnly; ++tries)
        Sleep(20);
    REQUIRE(openableForWriting(path) != readOnly);
    if (!readOnly)
        REQUIRE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
}

// A click on the check box as a person makes it: the box toggles, then tells the window.
void clickSwitch(HWND window) {
    SendMessageW(GetDlgItem(window, CKestrelDlg::SwitchBox), BM_CLICK, 0, 0);
}

// A recorded box as one line: a framework box by its text, a window box by caption and text.
std::vector<std::string> boxLines(const std::vector<RecordedBox>& boxes) {
    std::vector<std::string> lines;
    for (const RecordedBox& box : boxes)
        lines.push_back(box.kind == RecordedBox::Framework
                            ? utf8(box.text)
                            : utf8(box.caption) + "|" + utf8(box.text));
    return lines;
}

std::vector<std::u16string> listTexts(CKestrelDlg& window) {
    std::vector<std::u16string> items;
    for (int i = 0; i < window.ListGetCount(CKestrelDlg::UserList); ++i)
        items.push_back(window.ListGetText(CKestrelDlg::UserList, i));
    return items;
}

std::vector<std::u16string> storedNames(const ScannerFile& file, const char* table = "USER") {
    std::vector<std::u16string> names;
    const std::string sql = std::string("SELECT 用户名 FROM ") + table + " ORDER BY rowid";
    for (const auto& row : file.rows(sql.c_str()))
        names.push_back(utf16(row[0]));
    return names;
}

std::vector<std::u16string> originalNames() {
    std::vector<std::u16string> names;
    for (const UserRow& row : originalUsers())
        names.push_back(row.name);
    return names;
}

enum class Fault { ReadOnly, NoUserTable, Garbage };

const std::string kReadOnly =
    "数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
    "(SQLITE_READONLY: attempt to write a readonly database)";
const std::string kMissingTable = "数据库中缺少程序所需的表或列，请联系扫描仪厂商。"
                                  "(SQLITE_ERROR: no such table: USER)";
const std::string kCannotOpen = "数据库连接失败!";
const std::string kConfirmAll = "删除用户|您确定要删除所有用户吗？";

} // namespace

TEST_CASE("a read-only file, a file without USER and a garbage file: each action says so") {
    installWin32WindowSystem();
    struct Case {
        const char* name;
        Fault fault;
        // The boxes of delete-all, add, the switch clicked off and the switch clicked on.
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases = {
        // Reads work, so delete-all asks first; then every write is refused.
        {"a read-only file",
         Fault::ReadOnly,
         {kConfirmAll, kReadOnly, kReadOnly, kReadOnly, kReadOnly}},
        // Switching off needs no USER; switching on fills the list, which does.
        {"a file without the USER table",
         Fault::NoUserTable,
         {kMissingTable, kMissingTable, kMissingTable}},
        // Each switch click fails and the box goes back to on, so both try to switch off.
        {"a file that is not a database",
         Fault::Garbage,
         {kCannotOpen, kCannotOpen, kCannotOpen, kCannotOpen}},
    };
    for (const Case& c : cases) {
        const std::string caseName = c.name;
        CAPTURE(caseName);
        ScannerFile file;
        RecordingServices recorder;
        installSimulatedReader(SimScript{});
        const std::string goodBytes = fileBytes(file.path());
        REQUIRE_FALSE(goodBytes.empty());
        const std::string garbage(4096, '\x5a');

        // Breaks the file as the case says, or repairs it.
        const auto setFault = [&](bool broken) {
            switch (c.fault) {
            case Fault::ReadOnly:
                setReadOnly(file.path(), broken);
                break;
            case Fault::NoUserTable:
                file.exec(broken ? "ALTER TABLE USER RENAME TO USER_away"
                                 : "ALTER TABLE USER_away RENAME TO USER");
                break;
            case Fault::Garbage:
                REQUIRE(writeFileBytes(file.path(), broken ? garbage : goodBytes));
                break;
            }
        };

        CKestrelDlg window(file.store());
        const RunOutcome run = runWithSteps(window, [&](HWND w) {
            REQUIRE(listTexts(window) == originalNames());
            REQUIRE(recorder.boxes.empty());
            setFault(true);
            const std::string badBytes = fileBytes(file.path());
            REQUIRE_FALSE(badBytes.empty());

            click(w, CKestrelDlg::DeleteAllButton);
            window.SetDlgItemText(CKestrelDlg::NameBox, u"新用户甲");
            click(w, CKestrelDlg::AddButton);
            clickSwitch(w);
            clickSwitch(w);
            CHECK(boxLines(recorder.boxes) == c.boxes);
            CHECK(listTexts(window) == originalNames());
            CHECK(window.IsDlgButtonChecked(CKestrelDlg::SwitchBox));
            // Nothing was written: the file holds what it held (the switch that went off and on
            // again without USER rewrote its row, so there the rows are compared).
            if (c.fault == Fault::NoUserTable)
                CHECK(storedNames(file, "USER_away") == originalNames());
            else
                CHECK(fileBytes(file.path()) == badBytes);

            // The file is repaired; the next add stores the name still in the box.
            setFault(false);
            CHECK(storedNames(file) == originalNames());
            recorder.boxes.clear();
            CHECK(window.GetDlgItemText(CKestrelDlg::NameBox) == u"新用户甲");
            click(w, CKestrelDlg::AddButton);
            CHECK(boxLines(recorder.boxes).empty());
            CHECK(window.GetDlgItemText(CKestrelDlg::StatusLine) == u"注册成功!");
            CHECK(listTexts(window) == storedNames(file));
        });
        CHECK(run.stepsRan);
        // Writable again even if a check stopped the steps early, so the file can go.
        if (c.fault == Fault::ReadOnly && !openableForWriting(file.path()))
            setReadOnly(file.path(), false);
        std::vector<std::u16string> expected = originalNames();
        expected.push_back(u"新用户甲");
        CHECK(storedNames(file) == expected);
        CHECK(file.rows("SELECT 指纹开关 FROM Switch") ==
              std::vector<std::vector<std::string>>{{"open"}});
    }
}
