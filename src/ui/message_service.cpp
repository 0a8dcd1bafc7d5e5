#include "ui/message_service.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

namespace kestrel {
namespace {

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
    void frameworkBox(QWidget* owner, const QString& text, BoxIcon icon) override {
        QMessageBox box(icon == BoxIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning,
                        applicationTitle(), text, QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        labelButtons(box);
        box.exec();
    }

    int windowBox(QWidget* owner, const QString& text, const QString& caption,
                  BoxButtons buttons) override {
        const auto standard = buttons == BoxButtons::OkCancel
                                  ? QMessageBox::Ok | QMessageBox::Cancel
                                  : QMessageBox::StandardButtons(QMessageBox::Ok);
        QMessageBox box(QMessageBox::NoIcon, caption, text, standard, owner);
        box.setTextFormat(Qt::PlainText);
        labelButtons(box);
        if (buttons == BoxButtons::OkCancel)
            box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
    }
};

QtMessageService realService;
MessageService* currentService = &realService;

} // namespace

MessageService& messageService() {
    return *currentService;
}

void setMessageService(MessageService* service) {
    currentService = service ? service : &realService;
}

QString applicationTitle() {
    return QCoreApplication::applicationName();
}

void showFrameworkMessage(QWidget* owner, const QString& text, BoxIcon icon) {
    messageService().frameworkBox(owner, text, icon);
}

int showWindowMessage(QWidget* owner, const QString& text, const QString& caption,
                      BoxButtons buttons) {
    return messageService().windowBox(owner, text, caption, buttons);
}

} // namespace kestrel
