#pragma once
// Database files for the in-process benchmarks: the sample database with table USER filled
// directly through the SQLite C API, as the scanner's own software would write it.
#include <QString>

namespace kestrel::bench {

// Writes the sample database at path and appends `rows` USER rows in one transaction: the
// name "用户<n>" and a 1024-character template text each. Exits the process with a message on
// failure (a benchmark without its data has nothing to measure).
void writeUserDatabase(const QString& path, int rows);

// The number of USER rows in the file at path, read through a connection of its own.
int countUsers(const QString& path);

// Replaces target by a copy of source (a fresh table for each delete run).
void copyDatabase(const QString& source, const QString& target);

// Points XDG_DATA_DIRS at folder, so that the program's folder lookup finds the database at
// databasePathIn(folder).
void useDataFolder(const QString& folder);

[[noreturn]] void fail(const QString& text);

} // namespace kestrel::bench
