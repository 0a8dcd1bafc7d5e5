// The base of every window (cdialog.h).
#include "ui/cdialog.h"

#include "ui/dialog_template.h"
#include "ui/dispatch.h"
#include "ui/edit_limit.h"
#include "ui/window_system.h"

#include <cassert>

namespace kestrel {

CDialog::CDialog(int templateId) : templateId_(templateId) {}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    // The host is created here and dropped before returning, so a second DoModal on the same
    // object while one is running would find it set.
    assert(host_ == nullptr && "a dialog object runs one modal run at a time");
    // Bindings from an earlier run are cleared before the window is built, so each run starts with
    // only the handlers bound during its own initialisation; clearing again after the run keeps
    // handlers that capture this dialog from lingering between runs.
    commands_.clear();
    textChanges_.clear();
    host_ = windowSystem().createHost(*this, dialogTemplate(templateId_));
    // Blocks until EndDialog ends the run; the host calls hostInitDialog on the way in.
    const int result = host_->runModal();
    // Destroying the host here is what makes every control verb afterwards do nothing and every
    // query answer empty.
    host_.reset();
    commands_.clear();
    textChanges_.clear();
    return result;
}

void CDialog::hostInitDialog() {
    // Both steps share one dispatch, so an error in the data exchange skips OnInitDialog and is
    // reported once.
    dispatch([this] {
        DoDataExchange(false);
        OnInitDialog();
    });
}

void CDialog::EndDialog(int result) {
    if (!host_)
        return;
    // While the host ends the window, a close request it raises is allowed at once instead of
    // becoming a second Cancel.
    ending_ = true;
    host_->end(result);
    ending_ = false;
}

void CDialog::hostNotify(int id, Notification code) {
    // Text changes run only the edit-limit binding for that id; an unbound id is ignored rather
    // than treated as a command.
    if (code == Notification::TextChanged) {
        if (auto found = textChanges_.find(id); found != textChanges_.end())
            dispatch(found->second);
        return;
    }
    sendCommand(id);
}

void CDialog::sendCommand(int id) {
    if (!host_)
        return;
    auto found = commands_.find(id);
    if (found != commands_.end()) {
        dispatch(found->second);
    } else if (id == IDOK || id == IDCANCEL) {
        dispatch([this, id] {
            if (id == IDOK)
                DoDataExchange(true);
            EndDialog(id);
        });
    }
}

bool CDialog::hostCloseRequested() {
    if (ending_)
        return true;
    // While a handler holds the thread (a pause in the enrolment, say) the close button is
    // not a command yet: a blocked thread would not see it either until the handler returned,
    // and ending the window under a running handler would pull its controls away.
    if (handlerDepth_ == 0)
        sendCommand(IDCANCEL);
    // Even when Cancel was sent the answer is false: the window goes away through EndDialog, not
    // through the close itself.
    return false;
}

void CDialog::hostSysCommand(int command) {
    dispatch([this, command] { OnSysCommand(command); });
}

void CDialog::onCommand(int id, std::function<void()> handler) {
    commands_[id] = std::move(handler);
}

void CDialog::limitEditText(int id) {
    textChanges_[id] = [this, id] { LimitEditText(*this, id); };
}

void CDialog::dispatch(const std::function<void()>& handler) {
    // The depth counts nested dispatches, such as a handler calling sendCommand, so the close
    // button stays refused until the outermost handler returns.
    ++handlerDepth_;
    dispatchHandler(this, handler);
    --handlerDepth_;
    assert(handlerDepth_ >= 0);
}

void CDialog::AppendAboutItem(std::u16string_view text) {
    if (host_)
        host_->appendAboutItem(text);
}

void CDialog::SetIcons() {
    if (host_)
        host_->setIcons();
}

bool CDialog::isEditBox(int id) const {
    for (const ControlTemplate& c : dialogTemplate(templateId_).controls) {
        if (c.id == id)
            return c.kind == ControlKind::Edit;
    }
    return false;
}

std::u16string CDialog::GetDlgItemText(int id) const {
    if (!host_)
        return {};
    std::u16string text = host_->text(id);
    // Only edit boxes are cut: 60 units become 50, while static text and buttons return whole.
    if (isEditBox(id) && text.size() > static_cast<std::size_t>(kEditLimit))
        text.resize(kEditLimit);
    return text;
}

std::u16string CDialog::GetDlgItemText(int id, int maxCount) const {
    if (!host_ || maxCount <= 0)
        return {};
    std::u16string text = host_->text(id);
    // One unit is kept for a terminator: a maxCount of 52 gives at most 51 units, and a maxCount
    // of 1 gives an empty string.
    if (text.size() > static_cast<std::size_t>(maxCount - 1))
        text.resize(static_cast<std::size_t>(maxCount - 1));
    return text;
}

void CDialog::SetDlgItemText(int id, std::u16string_view text) {
    if (host_)
        host_->setText(id, text);
}

void CDialog::EnableDlgItem(int id, bool enable) {
    if (host_)
        host_->enable(id, enable);
}

bool CDialog::IsDlgButtonChecked(int id) const {
    return host_ && host_->isChecked(id);
}

void CDialog::CheckDlgButton(int id, bool checked) {
    if (host_)
        host_->setChecked(id, checked);
}

void CDialog::ListResetContent(int id) {
    if (host_)
        host_->listReset(id);
}

void CDialog::ListAddStrings(int id, const std::vector<std::u16string>& texts) {
    if (host_ && !texts.empty())
        host_->listAddMany(id, texts);
}

void CDialog::ListDeleteString(int id, int index) {
    if (host_)
        host_->listDelete(id, index);
}

int CDialog::ListGetCount(int id) const {
    return host_ ? host_->listCount(id) : 0;
}

int CDialog::ListGetCurSel(int id) const {
    return host_ ? host_->listCurSel(id) : -1;
}

void CDialog::ListSetCurSel(int id, int index) {
    if (host_)
        host_->listSetCurSel(id, index);
}

std::u16string CDialog::ListGetText(int id, int index) const {
    return host_ ? host_->listText(id, index) : std::u16string();
}

EditSelection CDialog::GetEditSel(int id) const {
    return host_ ? host_->editSelection(id) : EditSelection{};
}

void CDialog::SetEditSel(int id, EditSelection selection) {
    if (host_)
        host_->setEditSelection(id, selection);
}

void CDialog::ScrollEditCaret(int id) {
    if (host_)
        host_->scrollCaret(id);
}

} // namespace kestrel
