#pragma once
// The texts the enrolment sequence shows. In the two prompts "\n" is one line-feed, so the
// status line shows them on two lines; the commas are full-width, every "!" is ASCII.
#include <QStringView>

namespace kestrel::enrolment_texts {

// Box text when no reader answers, and status when the module cannot be opened.
inline constexpr QStringView kReaderMissing = u"未连接指纹仪!";
inline constexpr QStringView kBoxCaption = u"添加用户!";
inline constexpr QStringView kFirstCapturePrompt =
    u"需采集两次指纹，请将手指放入指纹仪表面!\n第一次采集指纹";
inline constexpr QStringView kSecondCapturePrompt =
    u"需采集两次指纹，请将手指放入指纹仪表面!\n第二次采集指纹";
inline constexpr QStringView kPoorImage = u"指纹质量不好，请重新录入指纹!!";
inline constexpr QStringView kLiftFinger = u"请离开手指，再次将手指放入指纹仪表面!!";
inline constexpr QStringView kTemplateFailed = u"生成指纹特征失败!";

} // namespace kestrel::enrolment_texts
