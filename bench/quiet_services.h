#pragma once
// Replacements for the message boxes and pauses while a benchmark drives the real windows:
// boxes are recorded and answered OK at once (the administrator confirms), pauses are recorded
// and return at once. Each installs itself for its lifetime.
#include "qt/qt_text.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"

#include <QStringList>

namespace kestrel::bench {

class AnsweringBoxes final : public MessageService {
  public:
    AnsweringBoxes() { setMessageService(this); }
    ~AnsweringBoxes() override { setMessageService(nullptr); }

    QStringList texts;
    void frameworkBox(const CDialog*, std::u16string_view text, BoxIcon) override {
        texts << toQString(text);
    }
    int windowBox(const CDialog*, std::u16string_view text, std::u16string_view,
                  BoxButtons) override {
        texts << toQString(text);
        return IDOK;
    }
};

class RecordingPauses final : public Sleeper {
  public:
    RecordingPauses() { setSleeper(this); }
    ~RecordingPauses() override { setSleeper(nullptr); }

    int totalMilliseconds = 0;
    void pause(int milliseconds) override { totalMilliseconds += milliseconds; }
};

} // namespace kestrel::bench
