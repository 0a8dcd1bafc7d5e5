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

void whenDialogShown(int templateId, std::function<void(QWidget*)> steps, bool* ran) {
    if (ran)
        *ran = false;
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->property("templateId").toInt() == templateId) {
            if (ran)
                *ran = true;
            steps(modal);
            *poll = nullptr; // breaks the self-reference
            return;
        }
        if (deadline->hasExpired()) {
            *poll = nullptr;
            return;
        }
        QTimer::singleShot(5, [poll] {
            if (*poll)
                (*poll)();
        });
    };
    QTimer::singleShot(0, [poll] {
        if (*poll)
            (*poll)();
    });
}

int runModal(CDialog& dialog, const std::function<void()>& steps) {
    whenDialogShown(dialog.templateId(), [&dialog, steps](QWidget*) {
        steps();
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
