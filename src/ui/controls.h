#pragma once
// Control members bound to a dialog's control by id (CButton, CEdit, CListBox), so that the
// main window's code reads as list and box operations. They hold no window of their own: every
// call is a control verb of the owning CDialog, so a member works in each modal run and does
// nothing outside one.
#include "ui/cdialog.h"

#include <string>
#include <string_view>

namespace kestrel {

class CWndControl {
  public:
    // Binds the member to control id of dialog (the data exchange does this).
    void bind(CDialog& dialog, int id) {
        dialog_ = &dialog;
        id_ = id;
    }
    int id() const { return id_; }
    void EnableWindow(bool enable) {
        if (dialog_)
            dialog_->EnableDlgItem(id_, enable);
    }
    bool IsWindowEnabled() const { return dialog_ && dialog_->IsDlgItemEnabled(id_); }
    std::u16string GetWindowText() const {
        return dialog_ ? dialog_->GetDlgItemText(id_) : std::u16string();
    }
    void SetWindowText(std::u16string_view text) {
        if (dialog_)
            dialog_->SetDlgItemText(id_, text);
    }

  protected:
    CDialog* dialog_ = nullptr;
    int id_ = 0;
};

class CButton : public CWndControl {
  public:
    bool GetCheck() const { return dialog_ && dialog_->IsDlgButtonChecked(id_); }
    void SetCheck(bool checked) {
        if (dialog_)
            dialog_->CheckDlgButton(id_, checked);
    }
};

class CEdit : public CWndControl {};

class CListBox : public CWndControl {
  public:
    void ResetContent() {
        if (dialog_)
            dialog_->ListResetContent(id_);
    }
    int AddString(std::u16string_view text) {
        return dialog_ ? dialog_->ListAddString(id_, text) : -1;
    }
    void AddStrings(const std::vector<std::u16string>& texts) {
        if (dialog_)
            dialog_->ListAddStrings(id_, texts);
    }
    void DeleteString(int index) {
        if (dialog_)
            dialog_->ListDeleteString(id_, index);
    }
    int GetCount() const { return dialog_ ? dialog_->ListGetCount(id_) : 0; }
    int GetCurSel() const { return dialog_ ? dialog_->ListGetCurSel(id_) : -1; }
    // Selects index (-1 clears the selection); runs no handler.
    void SetCurSel(int index) {
        if (dialog_)
            dialog_->ListSetCurSel(id_, index);
    }
    std::u16string GetText(int index) const {
        return dialog_ ? dialog_->ListGetText(id_, index) : std::u16string();
    }
    bool GetSel(int index) const { return dialog_ && dialog_->ListGetSel(id_, index); }
};

} // namespace kestrel
