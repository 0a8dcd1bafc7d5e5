#pragma once
// The enrolment's view of a window: its status line, window boxes with OK only, and the
// installed sleeper's pauses.
#include "reader/enrolment_window.h"

namespace kestrel {

class CDialog;

class MainWindowEnrolment final : public EnrolmentWindow {
  public:
    // window must outlive the view; statusLine is the id of its status line.
    MainWindowEnrolment(CDialog& window, int statusLine)
        : window_(window), statusLine_(statusLine) {}

    void setStatusText(std::u16string_view text) override;
    void showReaderMessage(std::u16string_view text, std::u16string_view caption) override;
    void pause(int milliseconds) override;

  private:
    CDialog& window_;
    int statusLine_;
};

} // namespace kestrel
