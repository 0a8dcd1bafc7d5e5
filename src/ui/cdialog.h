#pragma once
// The base of every window: a dialog object whose on-screen window is built afresh from its
// template for each modal run (by the installed window system) and destroyed when the run
// ends. Handlers speak to their window only through the control verbs below, by control id
// (text, enabled, check state, list items and selection, edit selection), so
// that the same handler code runs in every window system; outside a run a verb does nothing
// and a query answers empty, 0 or false.
//
// Commands follow one convention: id 1 is OK (the default button, and Enter when the focus is
// not on a push button), id 2 is Cancel (Esc and the title-bar close button). Button and
// check-box clicks and list-box selections send their control's command. A dialog without a
// handler of its own for a command 1 or 2 simply ends with that result. Every handler runs
// through dispatchHandler. Selections and check states the program sets never run a handler.
#include "ui/commands.h"
#include "ui/dialog_host.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CDialog {
  public:
    explicit CDialog(int templateId);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Builds the window from the template, initialises it, runs it modally and destroys it.
    // Returns the result given to EndDialog.
    int DoModal();
    // Hides the window at once and marks the run finished; DoModal returns once the running
    // handler has returned.
    void EndDialog(int result);

    int templateId() const { return templateId_; }
    // The host of the current modal run; null outside a run. For window systems and tests.
    DialogHost* host() const { return host_.get(); }

    // Control verbs.
    // The whole text of a control; an edit box gives at most its first 50 characters.
    std::u16string GetDlgItemText(int id) const;
    // At most maxCount - 1 characters of the control's text (a buffer with its terminator).
    std::u16string GetDlgItemText(int id, int maxCount) const;
    void SetDlgItemText(int id, std::u16string_view text);
    void EnableDlgItem(int id, bool enable);
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);
    void ListResetContent(int id);
    void ListAddStrings(int id, const std::vector<std::u16string>& texts);
    void ListDeleteString(int id, int index);
    int ListGetCount(int id) const;
    int ListGetCurSel(int id) const; // -1 when no item is selected
    void ListSetCurSel(int id, int index);
    std::u16string ListGetText(int id, int index) const;
    EditSelection GetEditSel(int id) const;
    void SetEditSel(int id, EditSelection selection);
    void ScrollEditCaret(int id);

    // Runs a command as if its control had sent it.
    void sendCommand(int id);

    // For the window system.
    void hostInitDialog();
    void hostNotify(int id, Notification code);
    // The title-bar close button; true when the window may close at once.
    bool hostCloseRequested();
    void hostSysCommand(int command);

  protected:
    // After the controls exist and before the window is shown.
    virtual void OnInitDialog() {}
    // Runs at start-up (towards the controls) and whenever the dialog's data is saved.
    virtual void DoDataExchange(bool saving) { (void)saving; }
    // A command of the window's system menu (the About item among them).
    virtual void OnSysCommand(int command) { (void)command; }

    // Binds a command (button or check-box click, list-box selection) to a handler.
    void onCommand(int id, std::function<void()> handler);
    // Binds an edit box's change notification to the 50-character limit.
    void limitEditText(int id);
    // Runs a handler through the dispatch wrapper, owned by this window.
    void dispatch(const std::function<void()>& handler);
    // The About item (command 16) in the system menu, and the window's icons.
    void AppendAboutItem(std::u16string_view text);
    void SetIcons();

  private:
    bool isEditBox(int id) const;

    int templateId_;
    std::unique_ptr<DialogHost> host_;
    std::map<int, std::function<void()>> commands_;
    std::map<int, std::function<void()>> textChanges_;
    int handlerDepth_ = 0;
    bool ending_ = false;
};

} // namespace kestrel
