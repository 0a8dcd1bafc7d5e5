#include "gui_support.h"

#include "linux/linux_services.h"
#include "qt/qt_dialog_builder.h"
#include "ui/cdialog.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <memory>

namespace kestrel {

MessageRecorder::MessageRecorder() {
    setMessageService(this);
}
MessageRecorder::~MessageRecorder() {
    setMessageService(nullptr);
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const RecordedBox& box : boxes)
        out << box.text;
    return out;
}

// A framework box has no caption and only an OK button, but it keeps the icon it was given.
void MessageRecorder::frameworkBox(const CDialog*, std::u16string_view text, BoxIcon icon) {
    boxes.append({RecordedBox::Framework, test::qs(text), QString(), icon, BoxButtons::Ok});
    if (onBox)
        onBox(boxes.last());
}

int MessageRecorder::windowBox(const CDialog*, std::u16string_view text,
                               std::u16string_view caption, BoxButtons buttons) {
    boxes.append(
        {RecordedBox::Window, test::qs(text), test::qs(caption), BoxIcon::Warning, buttons});
    if (onBox)
        onBox(boxes.last());
    // An OK-only box returns IDOK without taking an answer, so `answers` lines up with OK/Cancel
    // boxes only.
    if (buttons == BoxButtons::Ok)
        return IDOK;
    return answers.isEmpty() ? IDOK : answers.takeFirst();
}

RecordingSleeper::RecordingSleeper() {
    setSleeper(this);
}
RecordingSleeper::~RecordingSleeper() {
    setSleeper(nullptr);
}

void RecordingSleeper::pause(int milliseconds) {
    pauses.append(milliseconds);
    if (onPause)
        onPause(milliseconds);
}

// For example, caption "Save" with text "Done?" and OkCancel buttons gives "Save|Done?|OK/Cancel".
QString describe(const RecordedBox& box) {
    if (box.kind == RecordedBox::Framework) {
        return (box.icon == BoxIcon::Stop ? QStringLiteral("framework:stop|")
                                          : QStringLiteral("framework:warning|")) +
               box.text;
    }
    QString line = box.caption + QLatin1Char('|') + box.text;
    if (box.buttons == BoxButtons::OkCancel)
        line += QStringLiteral("|OK/Cancel");
    return line;
}

QStringList describe(const QList<RecordedBox>& boxes) {
    QStringList lines;
    for (const RecordedBox& box : boxes)
        lines << describe(box);
    return lines;
}

// Closes the modal windows from the innermost out: a dialog's close button is its Cancel, a
// box's close is a refusal, so every nested run returns. A few rounds at most.
void closeModalWindows() {
    for (int round = 0; round < 20; ++round) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        modal->close();
        // If close() left the same widget as the active modal one, for example because its close
        // event was ignored, hiding it still ends its modal run.
        if (modal == QApplication::activeModalWidget())
            modal->hide();
    }
}

void whenShown(const QString& what, std::function<QWidget*()> found,
               std::function<void(QWidget*)> steps) {
    // Shared pointers keep the deadline and the closure alive in the timer callbacks after
    // whenShown has returned.
    auto deadline = std::make_shared<QDeadlineTimer>(kWaitLimitMs);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        // Clearing *poll destroys this very closure: what is needed after it is copied first.
        if (QWidget* widget = found()) {
            const auto run = steps;
            *poll = nullptr; // breaks the self-reference
            run(widget);
            return;
        }
        if (deadline->hasExpired()) {
            const QString message =
                QStringLiteral("gave up waiting for %1 after %2 ms").arg(what).arg(kWaitLimitMs);
            *poll = nullptr;
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
            // qFail only records the failure. Closing the modal windows lets the blocked DoModal
            // calls return so the test can finish.
            closeModalWindows();
            return;
        }
        // Each retry is scheduled 5 ms later. Its lambda holds `poll`, so the closure outlives
        // this call.
        QTimer::singleShot(5, [poll] {
            if (*poll)
                (*poll)();
        });
    };
    // Even the first check waits for the event loop, so the caller can enter DoModal before the
    // search begins.
    QTimer::singleShot(0, [poll] {
        if (*poll)
            (*poll)();
    });
}

void whenDialogShown(int templateId, std::function<void(QWidget*)> steps, bool* ran) {
    if (ran)
        *ran = false;
    whenShown(
        QStringLiteral("the window of dialog template %1").arg(templateId),
        [templateId]() -> QWidget* {
            QWidget* modal = QApplication::activeModalWidget();
            return modal && modal->isVisible() &&
                           modal->property("templateId").toInt() == templateId
                       ? modal
                       : nullptr;
        },
        [ran, steps](QWidget* window) {
            if (ran)
                *ran = true;
            steps(window);
        });
}

int runModal(CDialog& dialog, const std::function<void()>& steps) {
    // The window is found through the active visible modal widget whose "templateId" property
    // matches.
    whenDialogShown(dialog.templateId(), [&dialog, steps](QWidget*) {
        steps();
        // The dialog is ended only if the steps left its window visible. DoModal then returns
        // IDCANCEL.
        if (qtWindowOf(dialog) && qtWindowOf(dialog)->isVisible())
            dialog.EndDialog(IDCANCEL);
    });
    return dialog.DoModal();
}

QWidget* controlIn(QWidget* window, int id) {
    return findControl(window, id);
}

void installTestPlatform() {
    installQtWindowSystem();
    installLinuxServices();
}

} // namespace kestrel
