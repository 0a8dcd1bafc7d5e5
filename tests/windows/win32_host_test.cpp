// The Win32 host with the real dialog manager under Wine: the control verbs on the main
// window, the notifications that become commands (and those the program's own changes must
// not raise), the edit-box limit, a BN_CLICKED sent to Add that enrols through the simulator
// and writes the row to the file; the real message boxes (caption, icon, buttons, owner,
// answer), the About item through WM_SYSCOMMAND, Enter, Esc and the close button, the icons
// and the painting while minimised.
#include "db/database_location.h"
#include "db/recordset.h"
#include "db/scanner_store.h"
#include "db/template_text.h"
#include "sim/install_simulated_reader.h"
#include "tools/sample_database.h"
#include "ui/dialog_template.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"
#include "users/main_window.h"
#include "win32/iconic_paint.h"
#include "win32/win32_window_system.h"

#include "modal_steps.h"
#include "recording_services.h"
#include "scanner_file.h"

#include <algorithm>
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
using kestrel_test::click;
using kestrel_test::RepeatedStep;
using kestrel_test::RunOutcome;
using kestrel_test::runWithSteps;
using kestrel_test::ScannerFile;
using Recorder = kestrel::test::RecordingServices;

// Starts from a file with no users, types a name, clicks Add, and captures the status, list and
// name box while the window lives. After the run it reads the file with a connection of its own to
// find the row and its template.
TEST_CASE("a BN_CLICKED on Add enrols through the simulator and the row is in the file") {
    // Installed before any window is created, so the dialogs below use the real Win32 dialog
    // manager.
    installWin32WindowSystem();
    // Lives for the whole test, so every box is recorded and answered OK instead of blocking the
    // run.
    Recorder recorder;
    installSimulatedReader(SimScript{});
    ScannerFile sample(ScannerFile::Users::None); // the folder the lookup names

    CKestrelDlg window(sample.store());
    std::u16string status;
    std::vector<std::u16string> items;
    std::u16string nameAfter;
    // The steps run inside DoModal once the window is shown. Results are captured into locals and
    // checked after the run.
    const RunOutcome run = runWithSteps(window, [&](HWND w) {
        // The switch of the sample is "open": the list was loaded (empty: one box).
        CHECK(window.IsDlgButtonChecked(CKestrelDlg::SwitchBox));
        window.SetDlgItemText(CKestrelDlg::NameBox, u"王芳");
        click(w, CKestrelDlg::AddButton);
        status = window.GetDlgItemText(CKestrelDlg::StatusLine);
        for (int i = 0; i < window.ListGetCount(CKestrelDlg::UserList); ++i)
            items.push_back(window.ListGetText(CKestrelDlg::UserList, i));
        nameAfter = window.GetDlgItemText(CKestrelDlg::NameBox);
    });
    CHECK(run.stepsRan);
    CHECK(status == u"注册成功!");
    REQUIRE(items.size() == 1u);
    CHECK(items[0] == u"王芳");
    CHECK(nameAfter == u"");
    // The one box recorded was raised by the start-up for an empty list, before the steps ran.
    CHECK(recorder.boxTexts() == std::vector<std::u16string>{u"无注册用户！"});

    Database db;
    db.Open(sample.path(), false, true, kConnectText);
    Recordset users(db);
    users.Open(Recordset::dbOpenDynaset, kUserStatement, 0);
    REQUIRE(!users.IsBOF());
    users.MoveFirst();
    CHECK(std::get<std::u16string>(users.GetFieldValue(kNameColumn)) == u"王芳");
    // Starts zeroed, then takes the simulator's template for seed 1 at its front; the column must
    // hold the program's text form of exactly those bytes.
    TemplateBytes expected{};
    const SimTemplate first = SimulatedModule::templateForSeed(1);
    std::copy(first.begin(), first.end(), expected.begin());
    CHECK(std::get<std::u16string>(users.GetFieldValue(kTemplateColumn)) ==
          templateColumnText(expected));
    db.Close();
}

// Verbs the program calls (selection, check state, text) must not run the handlers, while a
// notification sent as the list itself sends it does. The file's switch is read after the run to
// show that unchecking the box wrote nothing.
TEST_CASE("the program's own changes raise no command; the administrator's do") {
    installWin32WindowSystem();
    Recorder recorder;
    installSimulatedReader(SimScript{});
    ScannerFile sample(ScannerFile::Users::None); // the folder the lookup names
    // Written to the file before the window is made, so its start-up loads two entries.
    addSampleUsers(sample.path(), {u"a", u"b"});

    CKestrelDlg window(sample.store());
    const RunOutcome run = runWithSteps(window, [&](HWND w) {
        HWND list = GetDlgItem(w, CKestrelDlg::UserList);
        CHECK(window.ListGetCount(CKestrelDlg::UserList) == 2);
        // selected by the start-up, no handler ran
        CHECK(window.ListGetCurSel(CKestrelDlg::UserList) == 0);
        CHECK(window.GetDlgItemText(CKestrelDlg::NameBox) == u"");
        // Selecting "b" through the verb leaves the name box empty: no handler ran.
        window.ListSetCurSel(CKestrelDlg::UserList, 1);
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
        // A megabyte of one character pasted through EM_REPLACESEL is still cut to 50, so the
        // limit holds for input as well as for text set by the program.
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
    CHECK(run.stepsRan);
    {
        Database db;
        db.Open(sample.path(), false, true, kConnectText);
        Recordset sw(db);
        sw.Open(Recordset::dbOpenDynaset, kSwitchStatement, 0);
        sw.MoveFirst();
        CHECK(std::get<std::u16string>(sw.GetFieldValue(kSwitchColumn)) == u"open");
        db.Close();
    }
}

namespace {

// The state EnumThreadWindows hands to the callback through its LPARAM.
struct DialogSearch {
    HWND except;
    HWND found = nullptr;
};

// Skips except, hidden windows and any class but "#32770", the system dialog class that message
// boxes and dialogs use. Returning FALSE stops the enumeration at the first match.
BOOL CALLBACK matchDialogWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<DialogSearch*>(data);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (window == search.except || !IsWindowVisible(window) || std::wstring(className) != L"#32770")
        return TRUE;
    search.found = window;
    return FALSE;
}

// A visible dialog-class window of this thread other than except: a message box or a dialog
// opened over another; null when there is none.
HWND findDialogWindow(HWND except) {
    // The box is looked for among this thread's top-level windows because it runs in the same
    // thread's modal loop.
    DialogSearch search{except};
    EnumThreadWindows(GetCurrentThreadId(), matchDialogWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// At most 255 characters; longer texts are cut.
std::wstring windowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// What a message box shows: its icon (null for none), its text and its buttons' ids.
struct BoxContents {
    HICON icon = nullptr;
    std::wstring text;
    std::vector<int> buttons;
};

// Sorts each visible child by class: a Button adds its id, a Static with SS_ICON style gives the
// icon, and another Static with text gives the text. A later text replaces an earlier one.
BOOL CALLBACK collectBoxContents(HWND child, LPARAM data) {
    auto& contents = *reinterpret_cast<BoxContents*>(data);
    if (!IsWindowVisible(child))
        return TRUE;
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    const std::wstring kind = className;
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (kind == L"Button") {
        contents.buttons.push_back(GetDlgCtrlID(child));
    } else if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
        contents.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    } else if (kind == L"Static" && !windowText(child).empty()) {
        contents.text = windowText(child);
    }
    return TRUE;
}

BoxContents contentsOf(HWND box) {
    BoxContents contents;
    EnumChildWindows(box, collectBoxContents, reinterpret_cast<LPARAM>(&contents));
    // Sorted so the comparison does not depend on the order of the buttons on the box.
    std::sort(contents.buttons.begin(), contents.buttons.end());
    return contents;
}

// Counts the erasures under the minimised window's icon, then lets the dialog handle them.
struct IconPaintWatch {
    WNDPROC dialogProc = nullptr;
    int iconErasures = 0;
};

// A function-local static because the replacement window procedure has no pointer of its own; one
// window can be watched at a time.
IconPaintWatch& iconPaintWatch() {
    static IconPaintWatch watch;
    return watch;
}

// Counts WM_ICONERASEBKGND only when it carries a device context. Every message is then forwarded,
// so the dialog keeps its behaviour.
LRESULT CALLBACK watchIconPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ICONERASEBKGND && wParam != 0)
        ++iconPaintWatch().iconErasures;
    return CallWindowProcW(iconPaintWatch().dialogProc, window, message, wParam, lParam);
}

enum class Answer { ClickOk, ClickCancel, Escape, CloseButton };

// Answers a box as a person does: a click on a button, Esc, or the title bar's close button.
void answer(HWND box, Answer how) {
    // Posted rather than sent, so the box's own modal loop handles the answer after the step
    // returns. For Esc, lParam 1 is a repeat count of one.
    switch (how) {
    case Answer::ClickOk:
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        break;
    case Answer::ClickCancel:
        PostMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
        break;
    case Answer::Escape:
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
        break;
    case Answer::CloseButton:
        PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

// LoadIconW with no module returns the shared system icon, the same handle each time, so it
// compares equal to what STM_GETICON returns. Null means no icon is expected.
HICON systemIcon(const wchar_t* id) {
    return id ? LoadIconW(nullptr, id) : nullptr;
}

} // namespace

TEST_CASE("the real message boxes: caption, text, icon, buttons, owner and the answer") {
    installWin32WindowSystem();
    struct Case {
        const char* name;
        std::function<int(const CDialog* owner)> show;
        bool ownerGiven;
        std::wstring caption;
        const wchar_t* icon; // the system icon shown, or null
        std::vector<int> buttons;
        Answer how;
        int expected;
    };
    // The caption expected on the framework boxes of this test program.
    const std::wstring title = L"windows_win32_host_test";
    // frameworkBox returns nothing, so these cases report IDOK themselves.
    const auto framework = [](BoxIcon icon) {
        return [icon](const CDialog* owner) {
            messageService().frameworkBox(owner, u"数据库连接失败!", icon);
            return IDOK;
        };
    };
    const auto windowBox = [](BoxButtons buttons) {
        return [buttons](const CDialog* owner) {
            return messageService().windowBox(owner, u"数据库连接失败!", u"提示", buttons);
        };
    };
    const std::vector<Case> cases = {
        {"framework box, warning",
         framework(BoxIcon::Warning),
         true,
         title,
         IDI_EXCLAMATION,
         {IDOK},
         Answer::ClickOk,
         IDOK},
        {"framework box, stop",
         framework(BoxIcon::Stop),
         true,
         title,
         IDI_HAND,
         {IDOK},
         Answer::ClickOk,
         IDOK},
        {"framework box without an owner given: the running dialog's",
         framework(BoxIcon::Warning),
         false,
         title,
         IDI_EXCLAMATION,
         {IDOK},
         Answer::ClickOk,
         IDOK},
        {"window box, OK",
         windowBox(BoxButtons::Ok),
         true,
         L"提示",
         nullptr,
         {IDOK},
         Answer::ClickOk,
         IDOK},
        {"window box, OK and Cancel, OK",
         windowBox(BoxButtons::OkCancel),
         true,
         L"提示",
         nullptr,
         {IDOK, IDCANCEL},
         Answer::ClickOk,
         IDOK},
        {"window box, OK and Cancel, Cancel",
         windowBox(BoxButtons::OkCancel),
         true,
         L"提示",
         nullptr,
         {IDOK, IDCANCEL},
         Answer::ClickCancel,
         IDCANCEL},
        {"window box, OK and Cancel, Esc",
         windowBox(BoxButtons::OkCancel),
         true,
         L"提示",
         nullptr,
         {IDOK, IDCANCEL},
         Answer::Escape,
         IDCANCEL},
        {"window box, OK and Cancel, close button",
         windowBox(BoxButtons::OkCancel),
         true,
         L"提示",
         nullptr,
         {IDOK, IDCANCEL},
         Answer::CloseButton,
         IDCANCEL},
    };
    // Shown boxes are owned by this running login dialog, and the search for a box skips its
    // window.
    CDialog dialog(kLoginTemplate);
    const RunOutcome run = runWithSteps(dialog, [&](HWND dialogWindow) {
        for (const Case& c : cases) {
            const std::string caseName = c.name;
            CAPTURE(caseName);
            HWND owner = nullptr;
            std::wstring caption;
            BoxContents contents;
            // Made before the box is shown, so its timer fires inside the box's modal loop. It
            // retries until a box appears, reads it, then answers.
            RepeatedStep inspect([&] {
                HWND box = findDialogWindow(dialogWindow);
                if (box == nullptr)
                    return false;
                owner = GetWindow(box, GW_OWNER);
                caption = windowText(box);
                contents = contentsOf(box);
                answer(box, c.how);
                return true;
            });
            // Without an owner given, the owner checked below is still the running dialog's
            // window.
            const int answered = c.show(c.ownerGiven ? &dialog : nullptr);
            // Proves the box was found and answered by the step, not ended some other way.
            CHECK(inspect.done());
            CHECK(answered == c.expected);
            CHECK(owner == dialogWindow);
            CHECK(caption == c.caption);
            CHECK(contents.text == L"数据库连接失败!");
            CHECK(contents.icon == systemIcon(c.icon));
            std::vector<int> buttons = c.buttons;
            std::sort(buttons.begin(), buttons.end());
            CHECK(contents.buttons == buttons);
        }
    });
    CHECK(run.stepsRan);
}

TEST_CASE("system commands 16 to 31 open the About box over the main window; others do not") {
    installWin32WindowSystem();
    Recorder recorder;
    installSimulatedReader(SimScript{});
    ScannerFile sample(ScannerFile::Users::None); // the folder the lookup names
    struct Case {
        WPARAM command;
        bool opensAbout;
    };
    // 16 and 31 are the range's ends; 15 and 32 lie just outside it.
    const std::vector<Case> cases = {{16, true}, {17, true}, {31, true}, {15, false}, {32, false}};
    const std::wstring aboutCaption = L"关于 Kestrel";

    CKestrelDlg window(sample.store());
    const RunOutcome run = runWithSteps(window, [&](HWND w) {
        // The item itself: a separator, then command 16 with its text, at the menu's end.
        HMENU menu = GetSystemMenu(w, FALSE);
        REQUIRE(menu != nullptr);
        const int count = GetMenuItemCount(menu);
        REQUIRE(count >= 2);
        CHECK(GetMenuItemID(menu, count - 1) == 16u);
        // The item before the last, read by position, must be a separator.
        CHECK((GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR));
        wchar_t text[64] = {};
        GetMenuStringW(menu, 16, text, 64, MF_BYCOMMAND);
        CHECK(std::wstring(text) == L"关于 Kestrel(&A)...");

        for (const Case& c : cases) {
            CAPTURE(c.command);
            bool opened = false;
            HWND aboutOwner = nullptr;
            // Matches only a window with the About caption, so another dialog does not count as
            // the About box.
            RepeatedStep closeAbout([&] {
                HWND about = findDialogWindow(w);
                if (about == nullptr || windowText(about) != aboutCaption)
                    return false;
                opened = true;
                aboutOwner = GetWindow(about, GW_OWNER);
                PostMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
                return true;
            });
            // SendMessageW returns once the handler does, including any About box's modal run, so
            // opened is final here. Without a box the step is stopped when it goes out of scope.
            SendMessageW(w, WM_SYSCOMMAND, c.command, 0);
            CHECK(opened == c.opensAbout);
            if (c.opensAbout)
                CHECK(aboutOwner == w);
            // The main window goes on as before.
            CHECK(IsWindowVisible(w));
            CHECK(IsWindowEnabled(w));
            CHECK(!IsIconic(w));
        }
    });
    CHECK(run.stepsRan);
}

// Each dialog is left to end through the key or the close button. Had neither worked, it would end
// 10 s later with kGaveUpResult and the result check would fail.
TEST_CASE("Enter, Esc and the close button end a dialog with OK or Cancel") {
    installWin32WindowSystem();
    enum class Action { Enter, Escape, CloseButton };
    struct Case {
        const char* name;
        int templateId;
        Action action;
        int expected;
    };
    const std::vector<Case> cases = {
        {"login, Enter", kLoginTemplate, Action::Enter, IDOK},
        {"login, Esc", kLoginTemplate, Action::Escape, IDCANCEL},
        {"login, close button", kLoginTemplate, Action::CloseButton, IDCANCEL},
        {"change dialog, Esc", kLoginModifyTemplate, Action::Escape, IDCANCEL},
        {"change dialog, close button", kLoginModifyTemplate, Action::CloseButton, IDCANCEL},
        {"main window, Esc", kMainTemplate, Action::Escape, IDCANCEL},
        {"main window, close button", kMainTemplate, Action::CloseButton, IDCANCEL},
        {"About box, Enter", kAboutTemplate, Action::Enter, IDOK},
        {"About box, close button", kAboutTemplate, Action::CloseButton, IDCANCEL},
    };
    for (const Case& c : cases) {
        const std::string caseName = c.name;
        CAPTURE(caseName);
        CDialog dialog(c.templateId);
        const RunOutcome run = runWithSteps(
            dialog,
            [&](HWND w) {
                // Keyboard input goes to the foreground window's focused control, so the dialog is
                // brought forward first.
                SetForegroundWindow(w);
                if (c.action == Action::CloseButton) {
                    // Posted, so the close is handled by the dialog's loop after the steps return.
                    PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
                    return;
                }
                // Keys typed on the keyboard, to the control that has the focus.
                INPUT keys[2]{};
                keys[0].type = INPUT_KEYBOARD;
                keys[0].ki.wVk = c.action == Action::Enter ? VK_RETURN : VK_ESCAPE;
                keys[1] = keys[0];
                keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
                SendInput(2, keys, sizeof(INPUT));
            },
            kestrel_test::Ending::LeftToSteps);
        CHECK(run.stepsRan);
        CHECK(run.result == c.expected);
    }
}

TEST_CASE("the main window's icons, big and small, and its painting while minimised") {
    installWin32WindowSystem();
    Recorder recorder;
    installSimulatedReader(SimScript{});
    ScannerFile sample(ScannerFile::Users::None); // the folder the lookup names

    CKestrelDlg window(sample.store());
    const RunOutcome run = runWithSteps(window, [&](HWND w) {
        const auto big = reinterpret_cast<HICON>(SendMessageW(w, WM_GETICON, ICON_BIG, 0));
        const auto smallIcon = reinterpret_cast<HICON>(SendMessageW(w, WM_GETICON, ICON_SMALL, 0));
        REQUIRE(big != nullptr);
        REQUIRE(smallIcon != nullptr);
        CHECK(big != smallIcon);
        // GetIconInfo makes bitmap copies the caller must delete. The width comes from the colour
        // bitmap, or from the mask for a monochrome icon.
        const auto widthOf = [](HICON icon) {
            ICONINFO info{};
            GetIconInfo(icon, &info);
            BITMAP bitmap{};
            GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
            return bitmap.bmWidth;
        };
        CHECK(widthOf(big) == GetSystemMetrics(SM_CXICON));
        CHECK(widthOf(smallIcon) == GetSystemMetrics(SM_CXSMICON));
        // Dragging the minimised window shows the big icon.
        CHECK(reinterpret_cast<HICON>(SendMessageW(w, WM_QUERYDRAGICON, 0, 0)) == big);

        // While minimised the window paints the icon itself, erasing under it first; restored,
        // it paints as a dialog.
        IconPaintWatch& watch = iconPaintWatch();
        watch.iconErasures = 0;
        // The previous procedure is kept to forward every message, and restored before the steps
        // end.
        watch.dialogProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchIconPaint)));
        // Invalidates with erasure, forces an immediate redraw including the frame, then sends
        // WM_PAINT directly as well.
        const auto repaint = [w] {
            InvalidateRect(w, nullptr, TRUE);
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
            SendMessageW(w, WM_PAINT, 0, 0);
        };
        ShowWindow(w, SW_MINIMIZE);
        REQUIRE(IsIconic(w));
        repaint();
        CHECK(watch.iconErasures > 0);
        ShowWindow(w, SW_RESTORE);
        REQUIRE(!IsIconic(w));
        watch.iconErasures = 0;
        repaint();
        // Restored, the window paints as a dialog, so no erasure under an icon is counted.
        CHECK(watch.iconErasures == 0);
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.dialogProc));
    });
    CHECK(run.stepsRan);
}

// The expected corners equal (client − icon + 1) / 2 with the fraction dropped toward zero. For 37
// against 32 that is 6/2 = 3, for 36 it is 5/2 = 2, and for 0 against 32 it is −31/2 = −15.
TEST_CASE("a minimised window's icon is centred with the halves rounded up") {
    struct Case {
        SIZE client;
        SIZE icon;
        POINT expected;
    };
    const std::vector<Case> cases = {
        {{32, 32}, {32, 32}, {0, 0}},    {{36, 40}, {32, 32}, {2, 4}},
        {{37, 41}, {32, 32}, {3, 5}},    {{33, 33}, {32, 32}, {1, 1}},
        {{160, 0}, {32, 32}, {64, -15}}, {{0, 0}, {48, 48}, {-23, -23}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.client.cx);
        CAPTURE(c.client.cy);
        const POINT corner = iconicIconPosition(c.client, c.icon);
        CHECK(corner.x == c.expected.x);
        CHECK(corner.y == c.expected.y);
    }
}
