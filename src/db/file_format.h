#pragma once
// Tells a database file's format by its first bytes, never by its name: the engine that opens
// the file is chosen by what the file is.
#include "db/store_engine.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrel {

// Enough of a file's start to tell every known format apart.
inline constexpr std::size_t kFormatSignatureSize = 32;

// The format the first bytes of a file name; Unknown for anything else, a file shorter than
// its signature included.
FileFormat fileFormatOf(std::span<const std::uint8_t> head);

// Reads the start of the file at path and tells its format. DatabaseError (SQLITE_CANTOPEN)
// when the file cannot be read: missing, a folder, no read right.
FileFormat readFileFormat(std::u16string_view path);

} // namespace kestrel
