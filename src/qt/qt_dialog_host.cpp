#include "qt/qt_dialog_host.h"

#include "qt/qt_dialog_builder.h"
#include "qt/qt_icon.h"
#include "qt/qt_system_menu.h"
#include "qt/qt_text.h"
#include "ui/cdialog.h"
#include "ui/dialog_template.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace kestrel {

namespace {

// A list box tells its dialog of every selection the administrator makes, also of a click on
// the item already selected (item 0 after start-up), which Qt does not report as a change:
// clicking the highlighted user must show its name like clicking any other. Selections the program
// makes run no handler: the host makes them under a QSignalBlocker. Lives as long as the list.
class ListSelectionNotifier final : public QObject {
  public:
    ListSelectionNotifier(QListWidget* list, std::function<void()> notify)
        : QObject(list), notify_(std::move(notify)) {
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::itemSelectionChanged, this, [this] {
            changedSincePress_ = true;
            notify_();
        });
        connect(list, &QListWidget::itemClicked, this, [this] {
            if (!changedSincePress_)
                notify_();
        });
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Runs before the list handles the press, so a change the press makes comes after.
        if (event->type() == QEvent::MouseButtonPress)
            changedSincePress_ = false;
        return false;
    }

  private:
    std::function<void()> notify_;
    bool changedSincePress_ = false;
};

} // namespace

// The on-screen window of one modal run. It turns keys and the close button into the
// owner's commands instead of Qt's own accept/reject.
class DialogWindow final : public QDialog {
  public:
    explicit DialogWindow(CDialog& owner) : owner_(owner) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (event->modifiers() & ~Qt::KeypadModifier)
                break;
            if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
                if (button->isEnabled())
                    button->click();
            } else {
                owner_.sendCommand(IDOK);
            }
            return;
        case Qt::Key_Escape:
            if (event->modifiers() != Qt::NoModifier)
                break;
            owner_.sendCommand(IDCANCEL);
            return;
        default:
            break;
        }
        QWidget::keyPressEvent(event); // not QDialog's: it would accept or reject by itself
    }

    void closeEvent(QCloseEvent* event) override {
        if (owner_.hostCloseRequested())
            event->accept();
        else
            event->ignore();
    }

  private:
    CDialog& owner_;
};

QtDialogHost::QtDialogHost(CDialog& owner, const DialogTemplate& tmpl)
    : owner_(owner), template_(tmpl), window_(std::make_unique<DialogWindow>(owner)) {
    buildDialog(window_.get(), tmpl);
    for (const ControlTemplate& c : tmpl.controls) {
        if (QWidget* widget = findControl(window_.get(), c.id))
            controls_[c.id] = widget;
    }
    wireNotifications();
}

QtDialogHost::~QtDialogHost() = default;

QDialog* QtDialogHost::window() const {
    return window_.get();
}

QWidget* QtDialogHost::control(int id) const {
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}

// Each control's notification becomes its CDialog's; only the administrator's own actions
// raise one, and a text set on an edit box.
void QtDialogHost::wireNotifications() {
    for (const ControlTemplate& c : template_.controls) {
        const int id = c.id;
        QWidget* widget = control(id);
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            new ListSelectionNotifier(
                list, [this, id] { owner_.hostNotify(id, Notification::SelectionChanged); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // clicked is raised by clicks and keys only, never by setChecked.
            QObject::connect(button, &QAbstractButton::clicked, window_.get(),
                             [this, id] { owner_.hostNotify(id, Notification::Clicked); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            QObject::connect(edit, &QLineEdit::textChanged, window_.get(),
                             [this, id] { owner_.hostNotify(id, Notification::TextChanged); });
        }
    }
}

int QtDialogHost::runModal() {
    owner_.hostInitDialog();
    focusFirstControl(window_.get(), template_);
    return window_->exec();
}

void QtDialogHost::end(int result) {
    window_->done(result);
}

std::u16string QtDialogHost::text(int id) const {
    QWidget* widget = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return toU16(edit->text());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return toU16(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return toU16(button->text());
    return {};
}

void QtDialogHost::setText(int id, std::u16string_view text) {
    QWidget* widget = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(toQString(text));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(toQString(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(toQString(text));
}

void QtDialogHost::enable(int id, bool enabled) {
    if (QWidget* widget = control(id))
        widget->setEnabled(enabled);
}

bool QtDialogHost::isChecked(int id) const {
    auto* box = qobject_cast<QAbstractButton*>(control(id));
    return box && box->isChecked();
}

void QtDialogHost::setChecked(int id, bool checked) {
    if (auto* box = qobject_cast<QAbstractButton*>(control(id))) {
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
}

namespace {
QListWidget* listIn(const QtDialogHost& host, int id) {
    return qobject_cast<QListWidget*>(host.control(id));
}
} // namespace

void QtDialogHost::listReset(int id) {
    if (QListWidget* list = listIn(*this, id)) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
}

// One insertion of all the items: the list lays itself out once, not once per item.
void QtDialogHost::listAddMany(int id, const std::vector<std::u16string>& texts) {
    QListWidget* list = listIn(*this, id);
    if (!list)
        return;
    QStringList items;
    items.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::u16string& text : texts)
        items.append(toQString(text));
    const QSignalBlocker quiet(list);
    list->addItems(items);
}

void QtDialogHost::listDelete(int id, int index) {
    QListWidget* list = listIn(*this, id);
    if (!list || index < 0 || index >= list->count())
        return;
    const QSignalBlocker quiet(list); // the program's change, not a click
    delete list->takeItem(index);
}

int QtDialogHost::listCount(int id) const {
    QListWidget* list = listIn(*this, id);
    return list ? list->count() : 0;
}

int QtDialogHost::listCurSel(int id) const {
    QListWidget* list = listIn(*this, id);
    if (!list)
        return -1;
    const int current = list->currentRow();
    return current >= 0 && list->item(current)->isSelected() ? current : -1;
}

void QtDialogHost::listSetCurSel(int id, int index) {
    QListWidget* list = listIn(*this, id);
    if (!list)
        return;
    const QSignalBlocker quiet(list);
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
}

std::u16string QtDialogHost::listText(int id, int index) const {
    QListWidget* list = listIn(*this, id);
    if (!list || index < 0 || index >= list->count())
        return {};
    return toU16(list->item(index)->text());
}

EditSelection QtDialogHost::editSelection(int id) const {
    auto* box = qobject_cast<QLineEdit*>(control(id));
    if (!box)
        return {};
    if (box->hasSelectedText()) {
        const int start = box->selectionStart();
        return {start, start + static_cast<int>(box->selectedText().size())};
    }
    return {box->cursorPosition(), box->cursorPosition()};
}

void QtDialogHost::setEditSelection(int id, EditSelection selection) {
    auto* box = qobject_cast<QLineEdit*>(control(id));
    if (!box)
        return;
    const int last = static_cast<int>(box->text().size());
    const int start = std::clamp(selection.start, 0, last);
    const int end = std::clamp(selection.end, 0, last);
    if (start == end)
        box->setCursorPosition(start);
    else
        box->setSelection(start, end - start);
}

// QLineEdit keeps its caret in view by itself.
void QtDialogHost::scrollCaret(int) {}

void QtDialogHost::appendAboutItem(std::u16string_view text) {
    setupSystemMenu(window_.get(), toQString(text),
                    [this](int command) { owner_.hostSysCommand(command); });
}

void QtDialogHost::setIcons() {
    window_->setWindowIcon(applicationIcon());
}

} // namespace kestrel
