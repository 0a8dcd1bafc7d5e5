#pragma once
// The Qt host of one modal run: a QDialog built from the template, whose controls carry out
// the control verbs and whose notifications, keys and close button become the CDialog's
// commands.
#include "ui/dialog_host.h"

#include <map>
#include <memory>

class QDialog;
class QWidget;

namespace kestrel {

class CDialog;
class DialogWindow;
struct DialogTemplate;

class QtDialogHost final : public DialogHost {
  public:
    QtDialogHost(CDialog& owner, const DialogTemplate& tmpl);
    ~QtDialogHost() override;

    QDialog* window() const;
    QWidget* control(int id) const;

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
    void wireNotifications();

    CDialog& owner_;
    const DialogTemplate& template_;
    std::unique_ptr<DialogWindow> window_;
    std::map<int, QWidget*> controls_; // by id, found once when the window is built
};

} // namespace kestrel
