// The ways between UTF-8 and the program's UTF-16 text (utf8_text.h).
#include "db/utf8_text.h"

#include <algorithm>

namespace kestrel {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// Decodes straight into the result, one sequence at a time, and gives up at the first byte
// that is not part of a well-formed sequence. The ranges of the second byte after E0, ED, F0
// and F4 are what rule out overlong forms, surrogates and code points above U+10FFFF.
std::optional<std::u16string> decodeWellFormedUtf8(const char* bytes, int length) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    char16_t* out = text.data();
    std::size_t units = 0;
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
    text.resize(units);
    return text;
}

// Decodes sequence by sequence like decodeWellFormedUtf8, but a byte that does not start a
// well-formed sequence becomes U+FFFD and decoding goes on with the next byte.
std::u16string fromUtf8(std::string_view utf8) {
    if (std::optional<std::u16string> whole =
            decodeWellFormedUtf8(utf8.data(), static_cast<int>(utf8.size())))
        return std::move(*whole);
    std::u16string text;
    text.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // The longest well-formed prefix of at most four bytes from here.
        std::size_t taken = 0;
        for (std::size_t n = std::min<std::size_t>(4, utf8.size() - i); n > 0; --n) {
            if (auto part = decodeWellFormedUtf8(utf8.data() + i, static_cast<int>(n));
                part && (part->size() == 1 || (part->size() == 2 && n == 4))) {
                text += *part;
                taken = n;
                break;
            }
        }
        if (taken == 0) {
            text += u'\uFFFD';
            taken = 1;
        }
        i += taken;
    }
    return text;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::u16string fromAscii(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace kestrel
