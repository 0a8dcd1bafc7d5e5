#include "win32/win32_dialog_host.h"

#include "ui/app_icon.h"
#include "ui/cdialog.h"
#include "ui/dialog_template.h"
#include "ui/system_menu.h"
#include "win32/dialog_template_bytes.h"
#include "win32/iconic_paint.h"
#include "win32/window_centring.h"

#include <algorithm>
#include <string>

namespace kestrel {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

// The hosts whose runs are going on, innermost last.
std::vector<Win32DialogHost*>& runningHosts() {
    static std::vector<Win32DialogHost*> hosts;
    return hosts;
}

std::wstring wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

const ControlTemplate* findControl(const DialogTemplate& tmpl, int id) {
    for (const ControlTemplate& c : tmpl.controls) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

} // namespace

Win32DialogHost::Win32DialogHost(CDialog& owner, const DialogTemplate& tmpl)
    : owner_(owner), template_(tmpl), bytes_(alignedDialogTemplate(tmpl)) {}

Win32DialogHost::~Win32DialogHost() {
    if (smallIcon_)
        DestroyIcon(smallIcon_);
}

HWND Win32DialogHost::activeDialogWindow() {
    const auto& hosts = runningHosts();
    for (auto it = hosts.rbegin(); it != hosts.rend(); ++it) {
        if ((*it)->window_)
            return (*it)->window_;
    }
    return nullptr;
}

// The dialog is owned by the innermost running dialog (which the dialog manager disables for
// the run), so a dialog opened over another stays in front of it; the first one has no owner.
int Win32DialogHost::runModal() {
    HWND parent = activeDialogWindow();
    runningHosts().push_back(this);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()), parent,
        &Win32DialogHost::dialogProc, reinterpret_cast<LPARAM>(this));
    runningHosts().pop_back();
    window_ = nullptr;
    return static_cast<int>(result);
}

// EndDialog hides the window at once; DialogBoxIndirectParamW returns once the handler that
// called it has returned to the dialog manager.
void Win32DialogHost::end(int result) {
    if (window_)
        EndDialog(window_, result);
}

INT_PTR CALLBACK Win32DialogHost::dialogProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<Win32DialogHost*>(lParam)->window_ = window;
    }
    auto* host = reinterpret_cast<Win32DialogHost*>(GetWindowLongPtrW(window, DWLP_USER));
    if (host == nullptr)
        return FALSE;
    try {
        return host->handle(message, wParam, lParam);
    } catch (...) {
        // The handlers' own dispatch reports everything; nothing may leave a window procedure.
        return FALSE;
    }
}

INT_PTR Win32DialogHost::handle(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // Placed before the handlers run, so a box they show already has its owner in place.
        centreOverOwner(window_);
        owner_.hostInitDialog();
        return TRUE; // the dialog manager gives the focus to the first tab stop
    case WM_COMMAND:
        onCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        // The close button is Cancel; while a handler runs it is ignored (CDialog decides).
        if (owner_.hostCloseRequested())
            EndDialog(window_, IDCANCEL);
        return TRUE;
    case WM_SYSCOMMAND:
        if (isAboutCommand(static_cast<int>(wParam))) {
            owner_.hostSysCommand(static_cast<int>(wParam));
            return TRUE;
        }
        return FALSE; // move, size, minimise, close: the default handling
    case WM_PAINT:
        return paintIconic() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
        // One of the messages whose answer is the dialog procedure's result itself.
        return reinterpret_cast<INT_PTR>(bigIcon_);
    default:
        return FALSE;
    }
}

// A control's notification becomes its CDialog's: a click of a button or check box, a
// selection in the list box, a change of an edit box's text. Enter and Esc arrive as clicks
// of IDOK and IDCANCEL, also when the template has no such button.
void Win32DialogHost::onCommand(int id, int code) {
    const ControlTemplate* control = findControl(template_, id);
    const ControlKind kind = control ? control->kind : ControlKind::PushButton;
    if (kind == ControlKind::Edit) {
        if (code == EN_CHANGE)
            owner_.hostNotify(id, Notification::TextChanged);
    } else if (kind == ControlKind::ListBox) {
        if (code == LBN_SELCHANGE)
            owner_.hostNotify(id, Notification::SelectionChanged);
    } else if (code == BN_CLICKED && (control != nullptr || id == IDOK || id == IDCANCEL)) {
        owner_.hostNotify(id, Notification::Clicked);
    }
}

// While the window is minimised it shows icon 128 centred in its client area (iconic_paint.h).
bool Win32DialogHost::paintIconic() {
    if (!IsIconic(window_) || bigIcon_ == nullptr)
        return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(window_, &client);
    const POINT corner = iconicIconPosition(
        SIZE{client.right - client.left, client.bottom - client.top}, SIZE{iconWidth, iconHeight});
    DrawIcon(dc, corner.x, corner.y, bigIcon_);
    EndPaint(window_, &paint);
    return true;
}

HWND Win32DialogHost::item(int id) const {
    return window_ && id != kNoControlId ? GetDlgItem(window_, id) : nullptr;
}

LRESULT Win32DialogHost::send(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND control = item(id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

std::u16string Win32DialogHost::text(int id) const {
    HWND control = item(id);
    if (!control)
        return {};
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    return std::u16string(text.begin(), text.begin() + std::max(copied, 0));
}

void Win32DialogHost::setText(int id, std::u16string_view text) {
    if (HWND control = item(id))
        SetWindowTextW(control, wide(text).c_str());
}

void Win32DialogHost::enable(int id, bool enabled) {
    if (HWND control = item(id))
        EnableWindow(control, enabled ? TRUE : FALSE);
}

bool Win32DialogHost::isChecked(int id) const {
    return send(id, BM_GETCHECK) == BST_CHECKED;
}

// BM_SETCHECK raises no notification.
void Win32DialogHost::setChecked(int id, bool checked) {
    send(id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

void Win32DialogHost::listReset(int id) {
    send(id, LB_RESETCONTENT);
}

// The list reserves room for all the items and is redrawn once, after the last.
void Win32DialogHost::listAddMany(int id, const std::vector<std::u16string>& texts) {
    HWND list = item(id);
    if (!list)
        return;
    std::size_t units = 0;
    for (const std::u16string& text : texts)
        units += text.size() + 1;
    send(id, LB_INITSTORAGE, texts.size(), static_cast<LPARAM>(units * sizeof(wchar_t)));
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (const std::u16string& text : texts) {
        const std::wstring line = wide(text);
        send(id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void Win32DialogHost::listDelete(int id, int index) {
    if (index >= 0 && index < listCount(id))
        send(id, LB_DELETESTRING, static_cast<WPARAM>(index));
}

int Win32DialogHost::listCount(int id) const {
    return item(id) ? static_cast<int>(send(id, LB_GETCOUNT)) : 0;
}

int Win32DialogHost::listCurSel(int id) const {
    if (!item(id))
        return -1;
    const auto selected = static_cast<int>(send(id, LB_GETCURSEL));
    return selected >= 0 ? selected : -1;
}

// LB_SETCURSEL raises no notification; -1 clears the selection.
void Win32DialogHost::listSetCurSel(int id, int index) {
    const int count = listCount(id);
    send(id, LB_SETCURSEL, static_cast<WPARAM>(index >= 0 && index < count ? index : -1));
}

std::u16string Win32DialogHost::listText(int id, int index) const {
    if (index < 0 || index >= listCount(id))
        return {};
    const auto length = static_cast<int>(send(id, LB_GETTEXTLEN, static_cast<WPARAM>(index)));
    if (length <= 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = static_cast<int>(
        send(id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())));
    return std::u16string(text.begin(), text.begin() + std::max(copied, 0));
}

EditSelection Win32DialogHost::editSelection(int id) const {
    DWORD start = 0;
    DWORD end = 0;
    send(id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

void Win32DialogHost::setEditSelection(int id, EditSelection selection) {
    send(id, EM_SETSEL, static_cast<WPARAM>(selection.start), static_cast<LPARAM>(selection.end));
}

void Win32DialogHost::scrollCaret(int id) {
    send(id, EM_SCROLLCARET);
}

void Win32DialogHost::appendAboutItem(std::u16string_view text) {
    HMENU menu = window_ ? GetSystemMenu(window_, FALSE) : nullptr;
    if (menu == nullptr || text.empty())
        return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutCommand, wide(text).c_str());
}

// Icon 128 of the program's resources, big first, then small.
void Win32DialogHost::setIcons() {
    if (!window_)
        return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    bigIcon_ = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId));
    if (!smallIcon_)
        smallIcon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kAppIconId),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

} // namespace kestrel
