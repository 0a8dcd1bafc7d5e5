#include "db/utf8_text.h"

namespace kestrel {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

/*
** Decodes straight into the result, one sequence at a time, and gives up at the first byte
** that is not part of a well-formed sequence. The ranges of the second byte after E0, ED, F0
** and F4 are what rule out overlong forms, surrogates and code points above U+10FFFF.
*/
std::optional<QString> decodeWellFormedUtf8(const char* bytes, int length) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    QString text(length, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype units = 0;
    for (int i = 0; i < length;) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            out[units++] = lead;
            ++i;
            continue;
        }
        int extra = 0;
        char32_t code = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return std::nullopt;
        }
        if (length - i <= extra || in[i + 1] < low || in[i + 1] > high)
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            if (!isContinuation(in[i + k]))
                return std::nullopt;
            code = (code << 6) | (in[i + k] & 0x3F);
        }
        if (code >= 0x10000) {
            out[units++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out[units++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out[units++] = static_cast<char16_t>(code);
        }
        i += extra + 1;
    }
    text.truncate(units);
    return text;
}

} // namespace kestrel
