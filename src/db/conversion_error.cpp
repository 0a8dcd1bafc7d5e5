#include "db/conversion_error.h"

#include <iterator>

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

/*
** The table's text for a known code. Otherwise the two fallbacks: codes 0x80040201 to
** 0x8004FFFF are numbered from their low 16 bits less 0x200 ("IDispatch error #1" for
** 0x80040201); every other code is shown in upper-case hexadecimal without padding.
*/
QString conversionMessage(std::uint32_t code) {
    for (const KnownCode& known : kKnownCodes) {
        if (known.code == code)
            return QString::fromUtf8(known.text);
    }
    if (code >= 0x80040201u && code <= 0x8004FFFFu)
        return QStringLiteral("IDispatch error #%1").arg(static_cast<int>(code & 0xFFFFu) - 0x200);
    return QStringLiteral("Unknown error 0x%1").arg(QString::number(code, 16).toUpper());
}

} // namespace kestrel
