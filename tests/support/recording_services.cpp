// Message boxes and pauses recorded instead of shown (recording_services.h).
#include "recording_services.h"

namespace kestrel::test {

// Framework boxes carry no caption, so they are described by their icon and text alone. A stop box
// with text "x" gives "framework:stop|x". A window box gives "caption|text", and "|OK/Cancel" is
// added only for a confirmation.
std::u16string describe(const RecordedBox& box) {
    if (box.kind == RecordedBox::Framework)
        return (box.icon == BoxIcon::Stop ? u"framework:stop|" : u"framework:warning|") + box.text;
    std::u16string line = box.caption + u"|" + box.text;
    if (box.buttons == BoxButtons::OkCancel)
        line += u"|OK/Cancel";
    return line;
}

// Gives one line per box, in the order the boxes were recorded, so a test can compare the whole
// sequence in one step.
std::vector<std::u16string> describe(const std::vector<RecordedBox>& boxes) {
    std::vector<std::u16string> lines;
    for (const RecordedBox& box : boxes)
        lines.push_back(describe(box));
    return lines;
}

// Installs this object as both the message service and the sleeper. The destructor installs null
// for both, so boxes and pauses reach it only while it lives.
RecordingServices::RecordingServices() {
    setMessageService(this);
    setSleeper(this);
}

// Uninstalls in the reverse of the order the constructor installed.
RecordingServices::~RecordingServices() {
    setSleeper(nullptr);
    setMessageService(nullptr);
}

// Keeps only each box's text, dropping caption, icon and buttons, for tests that check only what
// was said.
std::vector<std::u16string> RecordingServices::boxTexts() const {
    std::vector<std::u16string> texts;
    for (const RecordedBox& box : boxes)
        texts.push_back(box.text);
    return texts;
}

void RecordingServices::frameworkBox(const CDialog* owner, std::u16string_view text, BoxIcon icon) {
    RecordedBox box{RecordedBox::Framework, std::u16string(text), u"", icon, BoxButtons::Ok, owner};
    // The box is recorded before onBox runs, so a hook that reads boxes already finds this box at
    // the end.
    boxes.push_back(box);
    if (onBox)
        onBox(box);
}

int RecordingServices::windowBox(const CDialog* owner, std::u16string_view text,
                                 std::u16string_view caption, BoxButtons buttons) {
    // The icon is always recorded as Warning; only text, caption, buttons and owner come from the
    // caller.
    RecordedBox box{RecordedBox::Window,
                    std::u16string(text),
                    std::u16string(caption),
                    BoxIcon::Warning,
                    buttons,
                    owner};
    boxes.push_back(box);
    if (onBox)
        onBox(box);
    // An OK-only box never takes a scripted answer, so answers line up with confirmations only.
    // With answers {IDCANCEL}, the first OK/Cancel box returns IDCANCEL and the second returns
    // IDOK.
    if (buttons == BoxButtons::Ok || answers.empty())
        return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

// Returns at once; the length is only recorded, then onPause runs.
void RecordingServices::pause(int milliseconds) {
    recordedPauses.push_back(milliseconds);
    if (onPause)
        onPause(milliseconds);
}

} // namespace kestrel::test
