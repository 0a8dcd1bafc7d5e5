// The connect text handed to Database::Open (connect_text.h).
#include "db/connect_text.h"

#include "db/database_error.h"

namespace kestrel {

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
           c == u'\u00A0' || c == u'\u3000';
}

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringAsciiCase(std::u16string_view text, std::u16string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

} // namespace

// Accepts "" and ";k=v;k=v..." where every non-empty segment has a non-empty key before its
// first '='. Anything else is refused rather than guessed at: a connect text that is not
// understood should fail at Open, not be half used.
ConnectText parseConnectText(std::u16string_view connect) {
    ConnectText result;
    if (connect.empty())
        return result;
    // The text is not echoed: it carries a password.
    const auto invalid = [] { return DatabaseError(kBadConnectText, u"invalid connect text"); };
    if (connect.front() != u';')
        throw invalid();
    std::u16string_view rest = connect.substr(1);
    for (;;) {
        const std::size_t end = rest.find(u';');
        const std::u16string_view segment = rest.substr(0, end);
        if (!trimmed(segment).empty()) {
            const std::size_t equals = segment.find(u'=');
            if (equals == std::u16string_view::npos || equals == 0 ||
                trimmed(segment.substr(0, equals)).empty())
                throw invalid();
            if (equalsIgnoringAsciiCase(trimmed(segment.substr(0, equals)), u"pwd"))
                result.password = std::u16string(segment.substr(equals + 1));
        }
        if (end == std::u16string_view::npos)
            break;
        rest = rest.substr(end + 1);
    }
    return result;
}

} // namespace kestrel
