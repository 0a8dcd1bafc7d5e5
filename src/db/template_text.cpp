#include "db/template_text.h"

namespace kestrel {

/*
** Byte b of the template becomes the pair 0x30 + b / 10, 0x30 + b % 10: bytes below 100 read
** as two decimal digits, higher ones start with ':' to 'I'. Writes exactly 1024 characters,
** no terminator; cannot fail.
*/
void EncodeTemplateText(char* text, const std::uint8_t* templ) {
    for (int i = 0; i < kTemplateBytes; ++i) {
        const unsigned b = templ[i];
        text[2 * i] = static_cast<char>(0x30 + b / 10);
        text[2 * i + 1] = static_cast<char>(0x30 + b % 10);
    }
}

QString templateColumnText(const TemplateBytes& templ) {
    char text[kTemplateTextLength];
    EncodeTemplateText(text, templ.data());
    return QString::fromLatin1(text, kTemplateTextLength);
}

/*
** The inverse of the encoding for well-formed texts only: exactly 1024 characters, each
** pair's first character '0'..'I', second '0'..'9', and the value at most 255 (so after 'I'
** only '0'..'5'). nullopt for anything else.
*/
std::optional<TemplateBytes> decodeTemplateText(const QString& text) {
    if (text.size() != kTemplateTextLength)
        return std::nullopt;
    TemplateBytes templ{};
    for (int i = 0; i < kTemplateBytes; ++i) {
        const char16_t high = text.at(2 * i).unicode();
        const char16_t low = text.at(2 * i + 1).unicode();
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
