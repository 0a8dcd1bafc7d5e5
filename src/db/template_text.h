#pragma once
// The stored text form of a fingerprint template: each of the 512 bytes becomes two
// characters, 0x30 + b / 10 and 0x30 + b % 10, giving exactly 1024 characters ("0".."I" then
// "0".."9"). The scanner's own software reads this text, so it is an external format.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

inline constexpr int kTemplateBytes = 512;
inline constexpr int kTemplateTextLength = 1024;
using TemplateBytes = std::array<std::uint8_t, kTemplateBytes>;

// Writes exactly 1024 characters into text (no terminator).
void EncodeTemplateText(char* text, const std::uint8_t* templ);

// The 1024-character column value for a template.
std::u16string templateColumnText(const TemplateBytes& templ);

// The template a stored text stands for; nullopt unless the text is well formed (exactly 1024
// characters, first of a pair 0x30..0x49, second 0x30..0x39, value at most 255).
std::optional<TemplateBytes> decodeTemplateText(std::u16string_view text);

} // namespace kestrel
