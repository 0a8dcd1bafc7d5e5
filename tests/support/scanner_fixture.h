#pragma once
// A scanner database of its own for one test: a temporary folder that XDG_DATA_DIRS points at
// (so the program's folder lookup finds it), the sample database at the program's path under
// it, and a second connection through which the test plays "the scanner's software".
#include "db/scanner_access.h"
#include "db/sqlite_handles.h"
#include "qt_u16.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

struct sqlite3;

namespace kestrel::test {

class ScannerFixture {
  public:
    // Makes the folder, points XDG_DATA_DIRS at it and writes the sample database there.
    // std::runtime_error when any of that fails.
    ScannerFixture();
    // Closes the global ScannerDatabase if it is open, then the second connection, restores
    // XDG_DATA_DIRS and removes the folder. Nothing else is reset.
    ~ScannerFixture();
    ScannerFixture(const ScannerFixture&) = delete;
    ScannerFixture& operator=(const ScannerFixture&) = delete;

    // The database file and the folder that stands for the common data folder.
    QString path() const { return path_; }
    QString folder() const { return folder_; }

    // Runs one statement through the second connection with binds as its parameters (null,
    // bytes as a blob, integers, reals, anything else as text). std::runtime_error carrying
    // the engine text on failure.
    void exec(const QString& sql, const QVariantList& binds = {});
    // The rows of a query through the second connection: null -> QVariant(), text -> QString,
    // blob -> QByteArray, integer -> qint64, real -> double. std::runtime_error on failure.
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {});
    // The second connection, for tests that hold its locks themselves.
    sqlite3* otherConnection() const { return other_.get(); }

  private:
    QTemporaryDir dir_;
    QString folder_;
    QString path_;
    bool hadDataDirs_ = false;
    QByteArray previousDataDirs_;
    kestrel::ConnectionPtr other_;
};

// The open-and-close bracket the handlers use, reporting nowhere, after its OpenDatabase and
// OpenUserTable: UserRecordset is open exactly when both succeeded.
kestrel::ScannerAccess openUserTable();

} // namespace kestrel::test
