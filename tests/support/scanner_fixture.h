#pragma once
// A scanner database of its own for a Qt test: the portable ScannerFolder, found through the
// Linux folder lookup (XDG_DATA_DIRS points at its folder), with the second connection's
// values as QVariants.
#include "db/scanner_access.h"
#include "qt_u16.h"
#include "scanner_folder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace kestrel::test {

class ScannerFixture {
  public:
    // Makes the folder and the sample database and points XDG_DATA_DIRS at the folder.
    // std::runtime_error when any of that fails.
    ScannerFixture();
    // Restores XDG_DATA_DIRS; the folder closes the store and removes itself.
    ~ScannerFixture();
    ScannerFixture(const ScannerFixture&) = delete;
    ScannerFixture& operator=(const ScannerFixture&) = delete;

    // What the windows of a test are given.
    ScannerStore& store() { return folder_.store; }

    // The database file and the folder that stands for the common data folder.
    QString path() const { return qs(folder_.path()); }
    QString folder() const { return qs(folder_.folder()); }

    // Runs one statement through the second connection with binds as its parameters (null,
    // bytes as a blob, integers, reals, anything else as text). std::runtime_error carrying
    // the engine text on failure.
    void exec(const QString& sql, const QVariantList& binds = {});
    // The rows of a query through the second connection: null -> QVariant(), text -> QString,
    // blob -> QByteArray, integer -> qint64, real -> double. std::runtime_error on failure.
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {});
    // The second connection, for tests that hold its locks themselves.
    sqlite3* otherConnection() const { return folder_.otherConnection(); }

  private:
    ScannerFolder folder_;
    bool hadDataDirs_ = false;
    QByteArray previousDataDirs_;
};

// The open-and-close bracket the handlers use, reporting nowhere, after its OpenDatabase and
// OpenUserTable: the store's user set is open exactly when both succeeded.
kestrel::ScannerAccess openUserTable(kestrel::ScannerStore& store);

} // namespace kestrel::test
