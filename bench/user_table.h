#pragma once
// Database files for the in-process benchmarks: the sample database with table USER filled
// directly through the SQLite C API, as the scanner's own software would write it.
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace kestrel::bench {

// Writes the sample database at path and appends `rows` USER rows in one transaction: the
// name "用户<n>" and a 1024-character template text each. Exits the process with a message on
// failure (a benchmark without its data has nothing to measure).
void writeUserDatabase(const QString& path, int rows);

// The number of USER rows in the file at path, read through a connection of its own.
int countUsers(const QString& path);

// Replaces target by a copy of source (a fresh table for each delete run).
void copyDatabase(const QString& source, const QString& target);

// A temporary folder standing for the common data folder: XDG_DATA_DIRS points at it, so the
// program's folder lookup (installLinuxServices) finds the database at databasePath(). Exits
// the process when no temporary folder can be made.
class DataFolder {
  public:
    DataFolder();
    QString databasePath() const;
    QString filePath(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

// "<what>, 10,000 rows": the label of a figure measured at a table size.
std::string sizedLabel(const char* what, int rows);

[[noreturn]] void fail(const QString& text);

} // namespace kestrel::bench
