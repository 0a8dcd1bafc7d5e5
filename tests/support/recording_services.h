#pragma once
// Message boxes and pauses recorded instead of shown, for tests that drive windows in their
// own process: every box is recorded and answered from a script (OK once it is used up), every
// pause recorded and returned from at once. Installed as the message service and the sleeper
// for the object's lifetime.
#include "ui/message_service.h"
#include "ui/sleeper.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::test {

struct RecordedBox {
    enum Kind { Framework, Window } kind = Framework;
    std::u16string text;
    std::u16string caption; // window boxes only
    BoxIcon icon = BoxIcon::Warning;
    BoxButtons buttons = BoxButtons::Ok;
    const CDialog* owner = nullptr;
};

// A box as one line, so that a table of cases can name the boxes it expects:
// "framework:warning|<text>", "framework:stop|<text>", or "<caption>|<text>" with "|OK/Cancel"
// for a confirmation.
std::u16string describe(const RecordedBox& box);
std::vector<std::u16string> describe(const std::vector<RecordedBox>& boxes);

class RecordingServices : public MessageService, public Sleeper {
  public:
    RecordingServices();
    ~RecordingServices() override;
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    std::vector<RecordedBox> boxes;
    // Answers of OK/Cancel boxes, in order; IDOK once they are used up.
    std::deque<int> answers;
    // Runs inside each box as it is shown.
    std::function<void(const RecordedBox&)> onBox;
    std::vector<std::u16string> boxTexts() const;
    std::vector<std::u16string> describedBoxes() const { return describe(boxes); }

    // Every pause taken, in milliseconds, in order.
    std::vector<int> recordedPauses;
    std::function<void(int)> onPause;

    void frameworkBox(const CDialog* owner, std::u16string_view text, BoxIcon icon) override;
    int windowBox(const CDialog* owner, std::u16string_view text, std::u16string_view caption,
                  BoxButtons buttons) override;
    void pause(int milliseconds) override;
};

} // namespace kestrel::test
