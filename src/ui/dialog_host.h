#pragma once
// What a window system does for one dialog window: it runs the window built from its
// template and carries out the control verbs of CDialog by control id. One host serves one
// modal run. Controls are found by id; a verb on an id the window lacks does nothing and a
// query answers empty, 0 or false.
//
// Changes the program makes never raise a notification, except a text set on an edit box,
// which raises its text change as the administrator's typing would (the edit limit relies on
// it). The host reports to its CDialog: the initialisation once the controls exist, each
// notification of a control, a request to close the window, a system command.
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct EditSelection {
    int start = 0;
    int end = 0; // start == end: no selection, the caret at start
};

class DialogHost {
  public:
    virtual ~DialogHost() = default;

    // Shows the window, calls CDialog::hostInitDialog once its controls exist (before it is
    // shown), and returns the result given to end() once the window is gone.
    virtual int runModal() = 0;
    // Hides the window at once and finishes the run; runModal returns once the running
    // handler has returned.
    virtual void end(int result) = 0;

    // The whole text of an edit box, static text or button.
    virtual std::u16string text(int id) const = 0;
    virtual void setText(int id, std::u16string_view text) = 0;
    virtual void enable(int id, bool enabled) = 0;
    virtual bool isChecked(int id) const = 0;
    virtual void setChecked(int id, bool checked) = 0;

    // List box: items in the order added, never sorted; at most one selected item.
    virtual void listReset(int id) = 0;
    // Appends the items in order, at once (a list fill of many rows).
    virtual void listAddMany(int id, const std::vector<std::u16string>& texts) = 0;
    virtual void listDelete(int id, int index) = 0;
    virtual int listCount(int id) const = 0;
    virtual int listCurSel(int id) const = 0;          // the selected item, -1 for none
    virtual void listSetCurSel(int id, int index) = 0; // -1 (or out of range) clears
    virtual std::u16string listText(int id, int index) const = 0;

    // Edit box selection in UTF-16 units; positions past the end fall on the end.
    virtual EditSelection editSelection(int id) const = 0;
    virtual void setEditSelection(int id, EditSelection selection) = 0;
    virtual void scrollCaret(int id) = 0;

    // Appends a separator and the item (command kAboutCommand, text) to the window's system
    // menu, or where the platform keeps such items.
    virtual void appendAboutItem(std::u16string_view text) = 0;
    // Icon 128 as the window's big and then its small icon.
    virtual void setIcons() = 0;
};

} // namespace kestrel
