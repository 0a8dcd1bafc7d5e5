#pragma once
// The one wrapper every handler runs through. A database error that the handler does not
// catch itself ends the handler at the failing step and is shown with its description (or
// "内部应用程序出错。" when it has none) in a framework box with the stop icon. Nothing ever
// propagates into the window system's event loop or window procedure.
#include <functional>

namespace kestrel {

class CDialog;

void dispatchHandler(const CDialog* owner, const std::function<void()>& handler) noexcept;

} // namespace kestrel
