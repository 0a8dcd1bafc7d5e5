// Where the scanner's database file lies (database_location.h).
#include "db/database_location.h"

#include <utility>

namespace kestrel {

namespace {

#ifdef _WIN32
constexpr char16_t kSeparator = u'\\';
#else
constexpr char16_t kSeparator = u'/';
#endif

DataFolderLookup& platformLookup() {
    static DataFolderLookup lookup;
    return lookup;
}

DataFolderLookup& replacedLookup() {
    static DataFolderLookup lookup;
    return lookup;
}

} // namespace

std::optional<std::u16string> commonDataFolder() {
    if (const DataFolderLookup& replaced = replacedLookup())
        return replaced();
    if (const DataFolderLookup& platform = platformLookup())
        return platform();
    return std::nullopt;
}

void setPlatformDataFolderLookup(DataFolderLookup lookup) {
    platformLookup() = std::move(lookup);
}

void setCommonDataFolderLookup(DataFolderLookup lookup) {
    replacedLookup() = std::move(lookup);
}

// The folder and the fixed suffix, joined by exactly one separator: one trailing separator of
// the folder is dropped, nothing else of it is changed (the length check of the caller counts
// this exact text).
std::u16string databasePathIn(std::u16string_view folder) {
    std::u16string path(folder);
    if (!path.empty() && (path.back() == u'/' || path.back() == kSeparator))
        path.pop_back();
    path += kSeparator;
    for (char16_t c : kDatabaseSubpath)
        path += c == u'/' ? kSeparator : c;
    return path;
}

} // namespace kestrel
