#pragma once
// Replacements for the message boxes and pauses while a benchmark drives the real windows:
// boxes are recorded and answered OK at once (the administrator confirms), pauses are recorded
// and return at once. Each installs itself for its lifetime.
#include "ui/message_service.h"
#include "ui/sleeper.h"

#include <QStringList>

namespace kestrel::bench {

class AnsweringBoxes final : public MessageService {
  public:
    AnsweringBoxes() { setMessageService(this); }
    ~AnsweringBoxes() override { setMessageService(nullptr); }

    QStringList texts;
    void frameworkBox(QWidget*, const QString& text, BoxIcon) override { texts << text; }
    int windowBox(QWidget*, const QString& text, const QString&, BoxButtons) override {
        texts << text;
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
