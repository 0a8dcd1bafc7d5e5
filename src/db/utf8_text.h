#pragma once
// The way from the engine's UTF-8 text to a QString: well-formed UTF-8 becomes exactly its
// characters, U+FFFE and U+FFFF included (the engine's own UTF-16 conversion would turn those
// two into U+FFFD, and texts must read exactly as stored); every other text is left to the
// engine, which has its own answer for malformed bytes.
#include <QString>
#include <optional>

namespace kestrel {

// The text of length bytes of well-formed UTF-8 (embedded zero bytes included); nullopt for
// anything else: a stray or missing continuation byte, an overlong form, a surrogate, a code
// point above U+10FFFF.
std::optional<QString> decodeWellFormedUtf8(const char* bytes, int length);

} // namespace kestrel
