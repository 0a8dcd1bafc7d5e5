#pragma once
// The ODBC headers as this engine includes them: windows.h first on Windows (the headers
// need its types), and the one assumption the engine makes of SQLWCHAR, that it is a UTF-16
// unit like the program's char16_t, checked where it is made.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace kestrel {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide text must be UTF-16");

inline SQLWCHAR* odbcText(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}
inline std::u16string fromOdbcText(const SQLWCHAR* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// The text a driver wrote into a buffer of capacity units, zero-ended. The length it reports
// is not trusted alone: a driver manager converting for an ANSI driver may report the length
// in bytes of the driver's own encoding.
inline std::u16string zeroEndedOdbcText(const SQLWCHAR* buffer, std::size_t capacity,
                                        SQLSMALLINT reported) {
    std::size_t length = 0;
    const std::size_t limit =
        std::min(capacity, reported > 0 ? static_cast<std::size_t>(reported) : std::size_t{0});
    while (length < limit && buffer[length] != 0)
        ++length;
    return fromOdbcText(buffer, length);
}

} // namespace kestrel
