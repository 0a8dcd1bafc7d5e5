#pragma once
// The base of every window: a dialog object whose on-screen window is built afresh from its
// template for each modal run and destroyed when the run ends. Commands follow one convention:
// id 1 is OK (the default button, and Enter when the focus is not on a push button), id 2 is
// Cancel (Esc and the title-bar close button). Button and check-box clicks and list-box
// selections send their control's command. A dialog without a handler of its own for a
// command 1 or 2 simply ends with that result. Every handler runs through dispatchHandler.
#include "ui/commands.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace kestrel {

class DialogWindow;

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
    // The window of the current modal run; null outside a run.
    QDialog* window() const;
    // The control with that id in the current run; null when there is none.
    QWidget* control(int id) const;
    template <class T> T* controlAs(int id) const { return qobject_cast<T*>(control(id)); }

    // The whole text of an edit box or static text (at most 50 characters for an edit box).
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);

    // Runs a command as if its control had sent it.
    void sendCommand(int id);

  protected:
    // After the controls exist and before the window is shown.
    virtual void OnInitDialog() {}
    // Runs at start-up (towards the controls) and whenever the dialog's data is saved.
    virtual void DoDataExchange(bool saving) { (void)saving; }

    // Binds a command (button or check-box click) to a handler.
    void onCommand(int id, std::function<void()> handler);
    // Binds an edit box's change notification to the 50-character limit.
    void limitEditText(int id);
    // Runs a handler through the dispatch wrapper, owned by this window.
    void dispatch(const std::function<void()>& handler);

  private:
    friend class DialogWindow;
    void buildWindow();
    bool closeRequested(); // the title-bar close button; true when the window may close

    int templateId_;
    std::unique_ptr<DialogWindow> window_;
    std::map<int, std::function<void()>> commands_;
    int handlerDepth_ = 0;
    bool ending_ = false;
};

} // namespace kestrel
