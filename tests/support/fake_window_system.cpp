// A window system without windows (fake_window_system.h).
#include "fake_window_system.h"

#include "ui/cdialog.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kestrel::test {

// Controls with kNoControlId are skipped, since no verb can address them. List boxes and edit
// boxes start empty whatever text their template carries. If two controls share an id, the later
// one replaces the earlier.
FakeDialogHost::FakeDialogHost(FakeWindowSystem& system, CDialog& owner, const DialogTemplate& tmpl)
    : system_(system), owner_(owner), templateId_(tmpl.id) {
    for (const ControlTemplate& c : tmpl.controls) {
        if (c.id == kNoControlId)
            continue;
        FakeControl control;
        control.kind = c.kind;
        if (c.kind != ControlKind::ListBox && c.kind != ControlKind::Edit && c.text)
            control.text = c.text;
        controls_[c.id] = control;
    }
}

// The owner initialises, then the steps waiting for this template (if any) act; the run ends
// with IDCANCEL unless something ended it before.
int FakeDialogHost::runModal() {
    // The host is pushed so that current() finds it, and also a nested run's host above it, until
    // the pop below.
    system_.runs.push_back(templateId_);
    system_.hosts_.push_back(this);
    // The owner initialises before any steps run, so the steps see the controls as the dialog set
    // them up. If initialisation ends the run, the waiting steps stay queued for the next run of
    // this template.
    owner_.hostInitDialog();
    if (!ended_) {
        const auto waiting = system_.steps_.find(templateId_);
        if (waiting != system_.steps_.end()) {
            // Copying and erasing before the call means a nested run of the same template inside
            // the steps takes other waiting steps, not these.
            const FakeWindowSystem::Steps steps = waiting->second;
            system_.steps_.erase(waiting);
            steps(*this);
        }
    }
    if (!ended_)
        owner_.EndDialog(IDCANCEL);
    system_.hosts_.pop_back();
    return result_;
}

// Only the first end counts: a later call keeps the first result.
void FakeDialogHost::end(int result) {
    if (ended_)
        return;
    ended_ = true;
    result_ = result;
}

const FakeControl& FakeDialogHost::control(int id) const {
    const auto found = controls_.find(id);
    if (found == controls_.end())
        throw std::out_of_range("no control " + std::to_string(id) + " in the window");
    return found->second;
}

FakeControl* FakeDialogHost::find(int id) {
    const auto found = controls_.find(id);
    return found != controls_.end() ? &found->second : nullptr;
}

// A control of another kind counts as missing, so the list and check box verbs ignore it.
FakeControl* FakeDialogHost::find(int id, ControlKind kind) {
    FakeControl* control = find(id);
    return control && control->kind == kind ? control : nullptr;
}

// A verb's answer for a missing id is that of a control in its first state: empty, unchecked,
// nothing selected.
const FakeControl& FakeDialogHost::stateOf(int id) const {
    // This is a default FakeControl: empty text, unchecked, no items, and selection -1.
    static const FakeControl none;
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second : none;
}

std::u16string FakeDialogHost::text(int id) const {
    return stateOf(id).text;
}

// As the real hosts do: a text set on an edit box raises its change, and leaves the caret at
// the end.
void FakeDialogHost::setText(int id, std::u16string_view text) {
    // A missing id is ignored. A control that is not an edit box gets its text without any
    // notification.
    FakeControl* control = find(id);
    if (!control)
        return;
    control->text = text;
    if (control->kind == ControlKind::Edit) {
        // The caret is placed before the notification, so the handler already sees it at the end:
        // "abc" gives {3, 3}.
        const int end = static_cast<int>(control->text.size());
        control->selection = {end, end};
        owner_.hostNotify(id, Notification::TextChanged);
    }
}

void FakeDialogHost::enable(int id, bool enabled) {
    if (FakeControl* control = find(id))
        control->enabled = enabled;
}

bool FakeDialogHost::isChecked(int id) const {
    return stateOf(id).checked;
}

void FakeDialogHost::setChecked(int id, bool checked) {
    if (FakeControl* box = find(id, ControlKind::CheckBox))
        box->checked = checked;
}

void FakeDialogHost::listReset(int id) {
    if (FakeControl* list = find(id, ControlKind::ListBox)) {
        list->items.clear();
        // A reset also drops the selection.
        list->selected = -1;
    }
}

void FakeDialogHost::listAddMany(int id, const std::vector<std::u16string>& texts) {
    if (FakeControl* list = find(id, ControlKind::ListBox))
        list->items.insert(list->items.end(), texts.begin(), texts.end());
}

// The selection stays on its item: one after the deleted one moves up, the deleted one's
// selection goes.
void FakeDialogHost::listDelete(int id, int index) {
    // With items a, b, c and c selected at 2, deleting index 0 moves the selection to 1, still on
    // c. An index out of range changes nothing.
    FakeControl* list = find(id, ControlKind::ListBox);
    if (!list || index < 0 || index >= static_cast<int>(list->items.size()))
        return;
    list->items.erase(list->items.begin() + index);
    if (list->selected == index)
        list->selected = -1;
    else if (list->selected > index)
        --list->selected;
}

int FakeDialogHost::listCount(int id) const {
    return static_cast<int>(stateOf(id).items.size());
}

int FakeDialogHost::listCurSel(int id) const {
    return stateOf(id).selected;
}

void FakeDialogHost::listSetCurSel(int id, int index) {
    // An index out of range clears the selection to -1 instead of keeping the old one.
    if (FakeControl* list = find(id, ControlKind::ListBox))
        list->selected = index >= 0 && index < static_cast<int>(list->items.size()) ? index : -1;
}

std::u16string FakeDialogHost::listText(int id, int index) const {
    const std::vector<std::u16string>& items = stateOf(id).items;
    // An index out of range or a missing id gives empty text.
    return index >= 0 && index < static_cast<int>(items.size())
               ? items[static_cast<std::size_t>(index)]
               : std::u16string();
}

EditSelection FakeDialogHost::editSelection(int id) const {
    return stateOf(id).selection;
}

void FakeDialogHost::setEditSelection(int id, EditSelection selection) {
    FakeControl* control = find(id);
    if (!control)
        return;
    const int last = static_cast<int>(control->text.size());
    // Each end is clamped to the range from 0 to the text length on its own: for "abc", {-1, 10}
    // becomes {0, 3}. The order of start and end is not changed.
    control->selection = {std::clamp(selection.start, 0, last), std::clamp(selection.end, 0, last)};
}

bool FakeDialogHost::click(int id) {
    FakeControl* control = find(id);
    if (ended_ || !control || !control->enabled)
        return false;
    // A check box toggles before the notification, so the handler reads its new state. Kinds other
    // than push button and check box send nothing.
    if (control->kind == ControlKind::CheckBox)
        control->checked = !control->checked;
    else if (control->kind != ControlKind::PushButton)
        return false;
    owner_.hostNotify(id, Notification::Clicked);
    return true;
}

bool FakeDialogHost::select(int id, int index) {
    FakeControl* list = find(id, ControlKind::ListBox);
    if (ended_ || !list || !list->enabled || index < 0 ||
        index >= static_cast<int>(list->items.size()))
        return false;
    // Selecting the item that is already selected still sends the notification.
    list->selected = index;
    owner_.hostNotify(id, Notification::SelectionChanged);
    return true;
}

bool FakeDialogHost::type(int id, std::u16string_view text) {
    FakeControl* edit = find(id, ControlKind::Edit);
    if (ended_ || !edit || !edit->enabled)
        return false;
    // Typing goes through setText, so it raises the same change notification as text the program
    // sets.
    setText(id, text);
    return true;
}

bool FakeDialogHost::close() {
    if (ended_)
        return false;
    // The owner may refuse the close, which leaves the run open and returns false. It may also end
    // the dialog itself, which returns true.
    if (owner_.hostCloseRequested())
        end(IDCANCEL);
    return ended_;
}

void FakeDialogHost::systemCommand(int command) {
    if (!ended_)
        owner_.hostSysCommand(command);
}

FakeWindowSystem::FakeWindowSystem() {
    // The installation lasts as long as this object. The destructor sets the window system back to
    // null.
    setWindowSystem(this);
}

FakeWindowSystem::~FakeWindowSystem() {
    setWindowSystem(nullptr);
}

void FakeWindowSystem::whenShown(int templateId, Steps steps) {
    // Several steps may wait for the same template, and each modal run uses up one of them.
    steps_.emplace(templateId, std::move(steps));
}

std::unique_ptr<DialogHost> FakeWindowSystem::createHost(CDialog& owner,
                                                         const DialogTemplate& tmpl) {
    return std::make_unique<FakeDialogHost>(*this, owner, tmpl);
}

int runModal(FakeWindowSystem& system, CDialog& dialog, FakeWindowSystem::Steps steps) {
    // The steps are registered before DoModal, so they are waiting when the run starts.
    system.whenShown(dialog.templateId(), std::move(steps));
    return dialog.DoModal();
}

} // namespace kestrel::test
