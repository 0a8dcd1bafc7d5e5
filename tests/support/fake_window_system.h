#pragma once
// A window system without windows, so that the handler tests run the same on every platform
// (Linux without Qt, and the Windows build under Wine). Each dialog's controls are plain state
// built from its template; the test acts as the administrator on them (click, select, type,
// close) inside a modal run; message boxes are recorded and answered from a script; pauses are
// recorded and return at once (recording_services.h). The verbs behave as the real hosts' do:
// changes the program makes raise no notification, except a text set on an edit box, which raises
// its change.
#include "recording_services.h"
#include "ui/dialog_host.h"
#include "ui/dialog_template.h"
#include "ui/window_system.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrel::test {

struct FakeControl {
    ControlKind kind = ControlKind::Static;
    std::u16string text;
    bool enabled = true;
    bool checked = false;
    std::vector<std::u16string> items; // list box
    int selected = -1;                 // list box
    EditSelection selection;           // edit box
};

class FakeWindowSystem;

class FakeDialogHost final : public DialogHost {
  public:
    FakeDialogHost(FakeWindowSystem& system, CDialog& owner, const DialogTemplate& tmpl);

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
    void scrollCaret(int) override {}
    void appendAboutItem(std::u16string_view text) override { aboutItem = text; }
    void setIcons() override { iconsSet = true; }

    // The administrator's side. Each returns false, doing nothing, when the control is
    // missing, of another kind or disabled, or when the run has ended.
    bool click(int id);                       // a push button or check box (which toggles)
    bool select(int id, int index);           // a list item, also the one already selected
    bool type(int id, std::u16string_view t); // replaces an edit box's text, as typed
    // The title-bar close button; true when the window closed.
    bool close();
    // A command of the system menu (the About item is 16).
    void systemCommand(int command);

    // The state of a control as the administrator would see it; throws for a missing id.
    const FakeControl& control(int id) const;
    bool isEnabled(int id) const { return control(id).enabled; }
    std::vector<std::u16string> items(int id) const { return control(id).items; }
    bool running() const { return !ended_; }
    CDialog& owner() const { return owner_; }

    std::u16string aboutItem;
    bool iconsSet = false;

  private:
    FakeControl* find(int id);
    FakeControl* find(int id, ControlKind kind);
    const FakeControl& stateOf(int id) const;

    FakeWindowSystem& system_;
    CDialog& owner_;
    int templateId_;
    std::map<int, FakeControl> controls_;
    bool ended_ = false;
    int result_ = IDCANCEL;
};

// Installs itself as the window system for its lifetime, and records boxes and pauses as
// RecordingServices does.
class FakeWindowSystem final : public WindowSystem, public RecordingServices {
  public:
    using Steps = std::function<void(FakeDialogHost& window)>;

    FakeWindowSystem();
    ~FakeWindowSystem() override;
    FakeWindowSystem(const FakeWindowSystem&) = delete;
    FakeWindowSystem& operator=(const FakeWindowSystem&) = delete;

    // Runs steps inside the next modal run of a dialog built from templateId, once the dialog
    // has initialised. A run with no steps waiting ends at once with IDCANCEL; a run whose
    // steps leave it open is ended with IDCANCEL after them.
    void whenShown(int templateId, Steps steps);
    // Every modal run started, by template id, in order.
    std::vector<int> runs;

    // The host of the innermost modal run; null outside every run.
    FakeDialogHost* current() const { return hosts_.empty() ? nullptr : hosts_.back(); }

    // WindowSystem
    std::unique_ptr<DialogHost> createHost(CDialog& owner, const DialogTemplate& tmpl) override;
    MessageService& messageBoxes() override { return *this; }
    Sleeper& pauses() override { return *this; }
    std::u16string applicationTitle() override { return u"kestrel"; }

  private:
    friend class FakeDialogHost;
    std::multimap<int, Steps> steps_;
    std::vector<FakeDialogHost*> hosts_;
};

// Runs dialog modally with steps inside the run (FakeWindowSystem::whenShown); returns what
// DoModal returned.
int runModal(FakeWindowSystem& system, CDialog& dialog, FakeWindowSystem::Steps steps);

} // namespace kestrel::test
