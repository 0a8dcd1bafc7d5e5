#include "ui/dispatch.h"

#include "db/database_error.h"
#include "ui/message_service.h"

#include <QString>
#include <cstdio>

namespace kestrel {
namespace {

const char* const kInternalError = "内部应用程序出错。";

void reportStop(QWidget* owner, const QString& text) noexcept {
    try {
        showFrameworkMessage(owner, text, BoxIcon::Stop);
    } catch (...) {
        // Even the report failed (no memory, most likely); the event loop must not see it.
        std::fputs("kestrel: an error could not be reported\n", stderr);
    }
}

} // namespace

void dispatchHandler(QWidget* owner, const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const DatabaseError& error) {
        const QString& text = error.description();
        reportStop(owner, text.isEmpty() ? QString::fromUtf8(kInternalError) : text);
    } catch (...) {
        reportStop(owner, QString::fromUtf8(kInternalError));
    }
}

} // namespace kestrel
