#pragma once
// A fast way from the engine's UTF-8 text to a QString that gives exactly what the engine's
// own UTF-16 conversion gives: it takes only well-formed UTF-8 without U+FFFE and U+FFFF (the
// engine turns those two into U+FFFD) and leaves every other text to the engine, which has
// its own answer for malformed bytes.
#include <QString>
#include <optional>

namespace kestrel {

// The text of length bytes of well-formed UTF-8 (embedded zero bytes included); nullopt for
// anything else: a stray or missing continuation byte, an overlong form, a surrogate, a code
// point above U+10FFFF, U+FFFE or U+FFFF.
std::optional<QString> decodeWellFormedUtf8(const char* bytes, int length);

} // namespace kestrel
