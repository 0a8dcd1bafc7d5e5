#pragma once
// An enrolment window for tests: it pauses for no time and writes every status text, pause
// and message box into a timeline of short tokens that a test compares as one string.
#include "reader/enrolment_window.h"
#include <QStringList>
#include <string_view>

namespace kestrel::test {

class RecordingWindow : public EnrolmentWindow {
  public:
    // timeline may be shared with a recording module library so calls and window events
    // interleave as they happened.
    explicit RecordingWindow(QStringList* timeline) : timeline_(timeline) {}

    // Both record the texts as QStrings, so the lists and timeline compare as before.
    void setStatusText(std::u16string_view text) override;
    void showReaderMessage(std::u16string_view text, std::u16string_view caption) override;
    void pause(int milliseconds) override;

    QStringList statuses;
    QList<int> pauses;
    QStringList boxes; // "text|caption"

    // The sum of all recorded pauses.
    int pausedMilliseconds() const;

    // Tokens for the fixed texts: P1, P2, POOR, LIFT, MISSING, FAIL, ADD; any other text
    // appears as "?<text>" so an unexpected text fails the comparison.
    static QString alias(const QString& text);

  private:
    QStringList* timeline_;
};

} // namespace kestrel::test
