// The one wrapper every handler runs through (dispatch.h).
#include "ui/dispatch.h"

#include "db/database_error.h"
#include "ui/message_service.h"

#include <cstdio>
#include <string_view>

namespace kestrel {
namespace {

void reportStop(const CDialog* owner, std::u16string_view text) noexcept {
    try {
        showFrameworkMessage(owner, text, BoxIcon::Stop);
    } catch (...) {
        // Even the report failed (no memory, most likely); the event loop must not see it.
        std::fputs("kestrel: an error could not be reported\n", stderr);
    }
}

} // namespace

void dispatchHandler(const CDialog* owner, const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const DatabaseError& error) {
        reportStop(owner, error.shownText());
    } catch (...) {
        reportStop(owner, kInternalErrorText);
    }
}

} // namespace kestrel
