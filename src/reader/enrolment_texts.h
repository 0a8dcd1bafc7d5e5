#pragma once
// The texts the enrolment sequence shows. In the two prompts "\n" is one line-feed, so the
// status line shows them on two lines; the commas are full-width, every "!" is ASCII.
#include <string_view>

namespace kestrel::enrolment_texts {

// Box text when no reader answers, and status when the module cannot be opened.
inline constexpr std::u16string_view kReaderMissing = u"未连接指纹仪!";
inline constexpr std::u16string_view kBoxCaption = u"添加用户!";
inline constexpr std::u16string_view kFirstCapturePrompt =
    u"需采集两次指纹，请将手指放入指纹仪表面!\n第一次采集指纹";
inline constexpr std::u16string_view kSecondCapturePrompt =
    u"需采集两次指纹，请将手指放入指纹仪表面!\n第二次采集指纹";
inline constexpr std::u16string_view kPoorImage = u"指纹质量不好，请重新录入指纹!!";
inline constexpr std::u16string_view kLiftFinger = u"请离开手指，再次将手指放入指纹仪表面!!";
inline constexpr std::u16string_view kTemplateFailed = u"生成指纹特征失败!";

} // namespace kestrel::enrolment_texts
