// The Qt window system (Linux) (qt_window_system.h).
#include "qt/qt_window_system.h"

#include "qt/qt_dialog_host.h"
#include "qt/qt_icon.h"
#include "qt/qt_text.h"
#include "ui/cdialog.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"
#include "ui/window_system.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

namespace kestrel {

namespace {

QtDialogHost* qtHostOf(const CDialog& dialog) {
    return dynamic_cast<QtDialogHost*>(dialog.host());
}

QWidget* ownerWindow(const CDialog* owner) {
    return owner ? qtWindowOf(*owner) : nullptr;
}

// The real boxes. Plain text always: a stored name or an engine message must never be read
// as markup. The buttons speak Chinese like every other text, whatever the system's locale.
void labelButtons(QMessageBox& box) {
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("确定"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("取消"));
}

class QtMessageService final : public MessageService {
  public:
    void frameworkBox(const CDialog* owner, std::u16string_view text, BoxIcon icon) override {
        QMessageBox box(icon == BoxIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning,
                        toQString(applicationTitle()), toQString(text), QMessageBox::Ok,
                        ownerWindow(owner));
        box.setTextFormat(Qt::PlainText);
        labelButtons(box);
        box.exec();
    }

    int windowBox(const CDialog* owner, std::u16string_view text, std::u16string_view caption,
                  BoxButtons buttons) override {
        const auto standard = buttons == BoxButtons::OkCancel
                                  ? QMessageBox::Ok | QMessageBox::Cancel
                                  : QMessageBox::StandardButtons(QMessageBox::Ok);
        QMessageBox box(QMessageBox::NoIcon, toQString(caption), toQString(text), standard,
                        ownerWindow(owner));
        box.setTextFormat(Qt::PlainText);
        labelButtons(box);
        if (buttons == BoxButtons::OkCancel)
            box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
    }
};

// Waits in a local event loop that excludes user input: paint and timer events are still
// delivered, so a status text set before the pause is visible during it, while clicks and
// key presses wait until the handler is done, as they would behind a blocked thread.
class EventLoopSleeper final : public Sleeper {
  public:
    void pause(int milliseconds) override {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
};

class QtWindowSystem final : public WindowSystem {
  public:
    std::unique_ptr<DialogHost> createHost(CDialog& owner, const DialogTemplate& tmpl) override {
        return std::make_unique<QtDialogHost>(owner, tmpl);
    }
    MessageService& messageBoxes() override { return boxes_; }
    Sleeper& pauses() override { return sleeper_; }
    std::u16string applicationTitle() override {
        return toU16(QCoreApplication::applicationName());
    }

  private:
    QtMessageService boxes_;
    EventLoopSleeper sleeper_;
};

} // namespace

void installQtWindowSystem() {
    static QtWindowSystem system;
    // The windows run as nested modal loops; hiding the login dialog when the main window
    // takes over must not end the application's loops.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setApplicationDisplayName(QString());
    // Desktop sessions match the windows to the installed desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.kestrel.kestrel"));
    setWindowSystem(&system);
}

QDialog* qtWindowOf(const CDialog& dialog) {
    QtDialogHost* host = qtHostOf(dialog);
    return host ? host->window() : nullptr;
}

QWidget* qtControlOf(const CDialog& dialog, int id) {
    QtDialogHost* host = qtHostOf(dialog);
    return host ? host->control(id) : nullptr;
}

} // namespace kestrel
