#pragma once
// What the enrolment sequence needs of the main window: its status line, a message box with
// OK only, and the fixed pauses.
#include <string_view>

namespace kestrel {

class EnrolmentWindow {
  public:
    virtual ~EnrolmentWindow() = default;
    virtual void setStatusText(std::u16string_view text) = 0;
    // A window message box: text, caption, no icon, OK only.
    virtual void showReaderMessage(std::u16string_view text, std::u16string_view caption) = 0;
    // A fixed pause (1000 or 100 ms) that keeps the window painted but takes no input.
    virtual void pause(int milliseconds) = 0;
};

} // namespace kestrel
