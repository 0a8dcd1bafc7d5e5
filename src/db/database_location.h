#pragma once
// Where the scanner's database file lies: <common data folder>/Varn/Halden/Halden.MDB. The
// common data folder comes from the platform's lookup, which each platform installs at
// start-up (src/linux, src/windows); tests may put a lookup of their own in front of it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The longest database path the program opens; a longer one counts as a database that cannot
// be opened, so that the path always fits 260 UTF-16 units with its terminator.
inline constexpr std::size_t kMaxDatabasePath = 259;

// The fixed part below the common data folder, with '/' as separator.
inline constexpr std::u16string_view kDatabaseSubpath = u"Varn/Halden/Halden.MDB";

using DataFolderLookup = std::function<std::optional<std::u16string>()>;

// The common application-data folder; nullopt when the lookup fails (or none is installed).
std::optional<std::u16string> commonDataFolder();

// The platform's lookup, installed once by the program's start-up.
void setPlatformDataFolderLookup(DataFolderLookup lookup);
// Tests replace the lookup (for example with one that fails); an empty function restores the
// platform's.
void setCommonDataFolderLookup(DataFolderLookup lookup);

// The database path under a folder, joined by the platform's separator. Its length may exceed
// kMaxDatabasePath; the caller checks that.
std::u16string databasePathIn(std::u16string_view folder);

} // namespace kestrel
