#pragma once
// The common data folder on Linux, from XDG_DATA_DIRS.
#include <optional>
#include <string>

namespace kestrel {

// The first absolute directory of XDG_DATA_DIRS (default /usr/local/share:/usr/share) that
// holds Varn/Halden/Halden.MDB; when none does, the first absolute directory (whose open then
// fails). Entries are cleaned ("/a//b/../c/" is "/a/c"); empty and relative entries and the
// user's own data folder (XDG_DATA_HOME, else ~/.local/share) are skipped. nullopt when no
// entry is left.
std::optional<std::u16string> xdgCommonDataFolder();

} // namespace kestrel
