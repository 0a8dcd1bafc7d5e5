#pragma once
// The ways between UTF-8 and the program's UTF-16 text. Well-formed UTF-8 becomes exactly its
// characters, U+FFFE and U+FFFF included (the engine's own UTF-16 conversion would turn those
// two into U+FFFD, and texts must read exactly as stored); every other text is left to the
// engine, which has its own answer for malformed bytes.
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The text of length bytes of well-formed UTF-8 (embedded zero bytes included); nullopt for
// anything else: a stray or missing continuation byte, an overlong form, a surrogate, a code
// point above U+10FFFF.
std::optional<std::u16string> decodeWellFormedUtf8(const char* bytes, int length);

// UTF-8 text the program itself wrote (literals, engine messages): malformed bytes become
// U+FFFD each.
std::u16string fromUtf8(std::string_view utf8);
// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);
// An ASCII text (numbers, SQL keywords) as UTF-16, unit for unit.
std::u16string fromAscii(std::string_view ascii);

} // namespace kestrel
