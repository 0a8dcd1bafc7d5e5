#pragma once
// The Win32 host of one modal run: the template becomes an in-memory dialog template run by
// DialogBoxIndirectParamW; the control verbs are the dialog's own messages to its controls by
// id, and WM_COMMAND notifications, the close button and system commands become the
// CDialog's. Enter and Esc are the dialog manager's: IDOK (or a focused push button) and
// IDCANCEL. The template places the window at 0,0; the host centres it over its owner, or on the
// screen's work area (window_centring.h).
#include "ui/dialog_host.h"

#include <cstdint>
#include <vector>

#include <windows.h>

namespace kestrel {

class CDialog;
struct DialogTemplate;

class Win32DialogHost final : public DialogHost {
  public:
    Win32DialogHost(CDialog& owner, const DialogTemplate& tmpl);
    ~Win32DialogHost() override;

    // The window of the run; null before WM_INITDIALOG and after the run.
    HWND window() const { return window_; }
    // The window of the innermost running dialog, the owner of a new dialog or message box.
    static HWND activeDialogWindow();

    int runModal() override;
    void end(int result) override;
    std::u16string text(int id) const override;
    void setText(int id, std::u16string_view text) override;
    void enable(int id, bool enabled) override;
    bool isChecked(int id) const override;
    void setChecked(int id, bool checked) override;
    void listReset(int id) override;
    void listAddMany(int id, const std::vector<std::u16string>& texts) override;
    void listDelete(int id, int index) override;
    int listCount(int id) const override;
    int listCurSel(int id) const override;
    void listSetCurSel(int id, int index) override;
    std::u16string listText(int id, int index) const override;
    EditSelection editSelection(int id) const override;
    void setEditSelection(int id, EditSelection selection) override;
    void scrollCaret(int id) override;
    void appendAboutItem(std::u16string_view text) override;
    void setIcons() override;

  private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(int id, int code);
    bool paintIconic();
    HWND item(int id) const;
    LRESULT send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    CDialog& owner_;
    const DialogTemplate& template_;
    std::vector<std::uint32_t> bytes_; // the dialog template, 4-byte aligned
    HWND window_ = nullptr;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
};

} // namespace kestrel
