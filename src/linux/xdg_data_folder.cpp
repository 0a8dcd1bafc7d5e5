// The common data folder on Linux, from XDG_DATA_DIRS (xdg_data_folder.h).
#include "linux/xdg_data_folder.h"

#include "db/database_location.h"
#include "db/utf8_text.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestrel {

namespace {

namespace fs = std::filesystem;

// A folder as the lookup reports it: lexically cleaned, without a trailing '/'.
std::string cleaned(std::string_view folder) {
    std::string path = fs::path(folder).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The user's own writable data folder, which is never the common one.
std::string userDataHome() {
    std::string home = environment("XDG_DATA_HOME");
    if (!home.empty() && home.front() == '/')
        return cleaned(home);
    home = environment("HOME");
    return home.empty() ? std::string() : cleaned(home + "/.local/share");
}

std::vector<std::string> candidateFolders() {
    std::string dirs = environment("XDG_DATA_DIRS");
    if (dirs.empty())
        dirs = "/usr/local/share:/usr/share";
    const std::string own = userDataHome();
    std::vector<std::string> folders;
    std::size_t at = 0;
    while (at <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string_view entry(dirs.data() + at, end - at);
        if (!entry.empty() && entry.front() == '/') {
            std::string folder = cleaned(entry);
            if (folder != own)
                folders.push_back(std::move(folder));
        }
        at = end + 1;
    }
    return folders;
}

// Whether the folder holds the database file: anything by that name counts (a link too, even
// a dangling one), so that the open, not the lookup, reports what is wrong with it. A folder
// that cannot be read holds nothing.
bool holdsDatabase(const std::string& folder) {
    std::error_code error;
    const fs::path file = fs::path(folder) / toUtf8(kDatabaseSubpath);
    return fs::symlink_status(file, error).type() != fs::file_type::not_found && !error;
}

} // namespace

std::optional<std::u16string> xdgCommonDataFolder() {
    const std::vector<std::string> folders = candidateFolders();
    if (folders.empty())
        return std::nullopt;
    for (const std::string& folder : folders) {
        if (holdsDatabase(folder))
            return fromUtf8(folder);
    }
    return fromUtf8(folders.front());
}

} // namespace kestrel
