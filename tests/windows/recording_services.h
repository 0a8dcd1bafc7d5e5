#pragma once
// Message boxes and pauses recorded instead of shown, for the Windows tests that drive a window
// in their own process: every box is recorded and answered OK, every pause recorded and
// returned from at once. Installed for the object's lifetime.
#include "ui/message_service.h"
#include "ui/sleeper.h"

#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace kestrel_test {

struct RecordedBox {
    bool framework = false; // the framework box (the program's own caption), else a window box
    std::u16string caption; // a window box's caption
    std::u16string text;
};

class RecordingServices final : public kestrel::MessageService, public kestrel::Sleeper {
  public:
    RecordingServices() {
        kestrel::setMessageService(this);
        kestrel::setSleeper(this);
    }
    ~RecordingServices() override {
        kestrel::setMessageService(nullptr);
        kestrel::setSleeper(nullptr);
    }
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    std::vector<RecordedBox> boxes;
    std::vector<int> pauses;

    // The boxes' texts, in order.
    std::vector<std::u16string> texts() const {
        std::vector<std::u16string> all;
        for (const RecordedBox& box : boxes)
            all.push_back(box.text);
        return all;
    }

    void frameworkBox(const kestrel::CDialog*, std::u16string_view text,
                      kestrel::BoxIcon) override {
        boxes.push_back({true, u"", std::u16string(text)});
    }
    int windowBox(const kestrel::CDialog*, std::u16string_view text, std::u16string_view caption,
                  kestrel::BoxButtons) override {
        boxes.push_back({false, std::u16string(caption), std::u16string(text)});
        return IDOK;
    }
    void pause(int milliseconds) override { pauses.push_back(milliseconds); }
};

} // namespace kestrel_test
