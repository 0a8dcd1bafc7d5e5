#include "db/database_location.h"

#include <QStandardPaths>
#include <QStringList>
#include <utility>

namespace kestrel {

namespace {

/*
** The platform's lookup: the generic data locations without the user's own writable one, the
** first of those left. On Linux that is the first absolute directory of XDG_DATA_DIRS
** (/usr/local/share when it is unset). nullopt when none is left.
*/
std::optional<QString> platformLookup() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    folders.removeAll(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (folders.isEmpty() || folders.first().isEmpty())
        return std::nullopt;
    return folders.first();
}

std::function<std::optional<QString>()>& currentLookup() {
    static std::function<std::optional<QString>()> lookup;
    return lookup;
}

} // namespace

std::optional<QString> commonDataFolder() {
    const auto& lookup = currentLookup();
    return lookup ? lookup() : platformLookup();
}

void setCommonDataFolderLookup(std::function<std::optional<QString>()> lookup) {
    currentLookup() = std::move(lookup);
}

/*
** The folder and the fixed suffix, joined by exactly one '/': one trailing '/' of the folder
** is dropped, nothing else of it is changed (the length check of the caller counts this
** exact text).
*/
QString databasePathIn(const QString& folder) {
    QString base = folder;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/Varn/Halden/Halden.MDB");
}

} // namespace kestrel
