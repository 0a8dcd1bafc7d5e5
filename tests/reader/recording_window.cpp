// The recording enrolment window: every status text, pause and box as a timeline token.
#include "recording_window.h"

#include "qt_u16.h"
#include <numeric>

namespace kestrel::test {

// Contract: the aliases name the exact texts, spelled here independently of the sources.
QString RecordingWindow::alias(const QString& text) {
    static const QList<std::pair<QString, QString>> known = {
        {QStringLiteral("需采集两次指纹，请将手指放入指纹仪表面!\n第一次采集指纹"), "P1"},
        {QStringLiteral("需采集两次指纹，请将手指放入指纹仪表面!\n第二次采集指纹"), "P2"},
        {QStringLiteral("指纹质量不好，请重新录入指纹!!"), "POOR"},
        {QStringLiteral("请离开手指，再次将手指放入指纹仪表面!!"), "LIFT"},
        {QStringLiteral("未连接指纹仪!"), "MISSING"},
        {QStringLiteral("生成指纹特征失败!"), "FAIL"},
        {QStringLiteral("添加用户!"), "ADD"},
    };
    for (const auto& [full, token] : known) {
        if (text == full) {
            return token;
        }
    }
    return "?" + text;
}

// Contract: records the text and its token.
void RecordingWindow::setStatusText(std::u16string_view text) {
    const QString shown = qs(text);
    statuses << shown;
    *timeline_ << alias(shown);
}

// Contract: records the box as "box:TEXT/CAPTION" tokens.
void RecordingWindow::showReaderMessage(std::u16string_view text, std::u16string_view caption) {
    const QString shownText = qs(text);
    const QString shownCaption = qs(caption);
    boxes << shownText + "|" + shownCaption;
    *timeline_ << "box:" + alias(shownText) + "/" + alias(shownCaption);
}

// Contract: returns at once; the length goes to the record.
void RecordingWindow::pause(int milliseconds) {
    pauses << milliseconds;
    *timeline_ << "pause" + QString::number(milliseconds);
}

// Contract: the sum of the recorded pauses.
int RecordingWindow::pausedMilliseconds() const {
    return std::accumulate(pauses.begin(), pauses.end(), 0);
}

} // namespace kestrel::test
