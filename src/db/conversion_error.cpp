// Raised when a column value has no text form (raw bytes) (conversion_error.h).
#include "db/conversion_error.h"

#include "db/utf8_text.h"

#include <cstdio>

namespace kestrel {

namespace {

struct KnownCode {
    std::uint32_t code;
    const char* text;
};

// The platform's texts for the codes a conversion here can fail with.
constexpr KnownCode kKnownCodes[] = {
    {kTypeMismatchCode, "类型不匹配。"},
    {kOutOfMemoryCode, "内存不足。"},
};

} // namespace

// The table's text for a known code. Otherwise the two fallbacks: codes 0x80040201 to
// 0x8004FFFF are numbered from their low 16 bits less 0x200 ("IDispatch error #1" for
// 0x80040201); every other code is shown in upper-case hexadecimal without padding.
std::u16string conversionMessage(std::uint32_t code) {
    for (const KnownCode& known : kKnownCodes) {
        if (known.code == code)
            return fromUtf8(known.text);
    }
    char text[40];
    if (code >= 0x80040201u && code <= 0x8004FFFFu)
        std::snprintf(text, sizeof text, "IDispatch error #%d",
                      static_cast<int>(code & 0xFFFFu) - 0x200);
    else
        std::snprintf(text, sizeof text, "Unknown error 0x%lX", static_cast<unsigned long>(code));
    return fromAscii(text);
}

} // namespace kestrel
