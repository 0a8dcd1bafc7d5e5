#pragma once
// The text of the box shown when the presence probe finds no reader: the no-reader line and,
// when the user lacks the right to ask a candidate device, a second line naming that device.
#include "reader/storage_bus.h"
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The first line, always exactly this text, the same with or without a second line ("!" is
// ASCII), so an administrator who knows the short box recognises the long one.
inline constexpr std::u16string_view kReaderMissingLine = u"未连接指纹仪!";

// Contract: kReaderMissingLine alone unless a refusal is for lack of permission. Otherwise a
// line-feed follows, then one line naming each node refused for lack of permission, a
// full-width colon and the right it lacks: "未连接指纹仪!\n/dev/sg3：没有读写权限". Nodes that
// lack the same right share one entry ("/dev/sg3、/dev/sg4：没有读写权限"); entries for
// different rights are joined by "；". Order is that of refusals; a node is named once per
// right. Node paths are shown by their ASCII characters (the kernel's names); any other byte
// shows as U+FFFD.
std::u16string readerMissingText(const std::vector<DeviceRefusal>& refusals);

} // namespace kestrel
