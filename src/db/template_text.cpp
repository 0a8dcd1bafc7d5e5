// The stored text form of a fingerprint template (template_text.h).
#include "db/template_text.h"

namespace kestrel {

// Byte b of the template becomes the pair 0x30 + b / 10, 0x30 + b % 10: bytes below 100 read
// as two decimal digits, higher ones start with ':' to 'I'. Writes exactly 1024 characters,
// no terminator; cannot fail.
void EncodeTemplateText(char* text, const std::uint8_t* templ) {
    for (int i = 0; i < kTemplateBytes; ++i) {
        const unsigned b = templ[i];
        text[2 * i] = static_cast<char>(0x30 + b / 10);
        text[2 * i + 1] = static_cast<char>(0x30 + b % 10);
    }
}

// Every character of the text is below 0x80, so it is the same in UTF-8 and UTF-16.
std::u16string templateColumnText(const TemplateBytes& templ) {
    char text[kTemplateTextLength];
    EncodeTemplateText(text, templ.data());
    return std::u16string(text, text + kTemplateTextLength);
}

// The inverse of the encoding for well-formed texts only: exactly 1024 characters, each
// pair's first character '0'..'I', second '0'..'9', and the value at most 255 (so after 'I'
// only '0'..'5'). nullopt for anything else.
std::optional<TemplateBytes> decodeTemplateText(std::u16string_view text) {
    if (text.size() != kTemplateTextLength)
        return std::nullopt;
    TemplateBytes templ{};
    for (int i = 0; i < kTemplateBytes; ++i) {
        const char16_t high = text[static_cast<std::size_t>(2 * i)];
        const char16_t low = text[static_cast<std::size_t>(2 * i + 1)];
        if (high < 0x30 || high > 0x49 || low < 0x30 || low > 0x39)
            return std::nullopt;
        const int value = (high - 0x30) * 10 + (low - 0x30);
        if (value > 255)
            return std::nullopt;
        templ[static_cast<size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return templ;
}

} // namespace kestrel
