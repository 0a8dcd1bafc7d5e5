#pragma once
// Where the scanner's database file lies: <common data folder>/Varn/Halden/Halden.MDB.
#include <QString>
#include <functional>
#include <optional>

namespace kestrel {

// The longest database path that fits the scanner software's 260-character buffer.
inline constexpr int kMaxDatabasePath = 259;

// The common application-data folder: the first directory of XDG_DATA_DIRS as the platform's
// standard-path lookup reports it. nullopt when the lookup fails.
std::optional<QString> commonDataFolder();

// Tests replace the lookup (for example with one that fails); an empty function restores it.
void setCommonDataFolderLookup(std::function<std::optional<QString>()> lookup);

// The database path under a folder. Its length may exceed kMaxDatabasePath; the caller
// checks that.
QString databasePathIn(const QString& folder);

} // namespace kestrel
