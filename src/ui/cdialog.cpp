#include "ui/cdialog.h"

#include "ui/dialog_builder.h"
#include "ui/dialog_template.h"
#include "ui/dispatch.h"
#include "ui/edit_limit.h"
#include "ui/message_service.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kestrel {

namespace {

// A list box tells its dialog of every selection the administrator makes, as a click on an
// item does on the dialog platform: also a click on the item already selected (item 0 after
// start-up), which Qt does not report as a change. Selections the program makes run no
// handler: it makes them under a QSignalBlocker. Lives as long as the list.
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
        if (owner_.closeRequested())
            event->accept();
        else
            event->ignore();
    }

  private:
    CDialog& owner_;
};

CDialog::CDialog(int templateId) : templateId_(templateId) {}

CDialog::~CDialog() = default;

QDialog* CDialog::window() const {
    return window_.get();
}

QWidget* CDialog::control(int id) const {
    return window_ ? findControl(window_.get(), id) : nullptr;
}

QString CDialog::GetDlgItemText(int id) const {
    QWidget* widget = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text().left(kEditLimit);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return {};
}

void CDialog::SetDlgItemText(int id, const QString& text) {
    QWidget* widget = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
}

int CDialog::DoModal() {
    commands_.clear();
    window_ = std::make_unique<DialogWindow>(*this);
    buildWindow();
    dispatch([this] {
        DoDataExchange(false);
        OnInitDialog();
    });
    focusFirstControl(window_.get(), dialogTemplate(templateId_));
    const int result = window_->exec();
    window_.reset();
    commands_.clear();
    return result;
}

void CDialog::buildWindow() {
    const DialogTemplate& tmpl = dialogTemplate(templateId_);
    buildDialog(window_.get(), tmpl);
    // Each control's notification becomes its command; only the administrator's own actions
    // raise one.
    for (const ControlTemplate& c : tmpl.controls) {
        const int id = c.id;
        QWidget* control = findControl(window_.get(), id);
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            new ListSelectionNotifier(list, [this, id] { sendCommand(id); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // clicked is raised by clicks and keys only, never by setChecked.
            QObject::connect(button, &QAbstractButton::clicked, window_.get(),
                             [this, id] { sendCommand(id); });
        }
    }
}

void CDialog::EndDialog(int result) {
    if (!window_)
        return;
    ending_ = true;
    window_->done(result);
    ending_ = false;
}

void CDialog::sendCommand(int id) {
    if (!window_)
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

bool CDialog::closeRequested() {
    if (ending_)
        return true;
    // While a handler holds the thread (a pause in the enrolment, say) the close button is
    // not a command yet: the scanner's software would not see it either until the handler
    // returned, and ending the window under a running handler would pull its controls away.
    if (handlerDepth_ == 0)
        sendCommand(IDCANCEL);
    return false;
}

void CDialog::onCommand(int id, std::function<void()> handler) {
    commands_[id] = std::move(handler);
}

void CDialog::limitEditText(int id) {
    if (auto* box = controlAs<QLineEdit>(id)) {
        QObject::connect(box, &QLineEdit::textChanged, window_.get(),
                         [this, box] { dispatch([box] { LimitEditText(box); }); });
    }
}

void CDialog::dispatch(const std::function<void()>& handler) {
    ++handlerDepth_;
    dispatchHandler(window_.get(), handler);
    --handlerDepth_;
}

} // namespace kestrel
