/*
 * Builds and inspects the benchmark database files through raw SQLite connections that open
 * existing files read-write and never create them. writeUserDatabase first has writeSampleDatabase
 * lay down the sample file, then appends rows to it; countUsers and copyDatabase work on such a
 * file afterwards. Every error ends the process through fail. DataFolder points XDG_DATA_DIRS at
 * its temporary folder when it is constructed.
 */
#include "user_table.h"

#include "db/database_location.h"
#include "db/template_text.h"
#include "qt/qt_text.h"
#include "tools/sample_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <unistd.h>

namespace kestrel::bench {

namespace {

sqlite3* openFile(const QString& path) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an open error, not a fresh empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        fail(QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
    return db;
}

void check(sqlite3* db, int rc, int expected) {
    if (rc != expected)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
}

// A template of the simulator's form, different for every row.
QByteArray templateText(int row) {
    TemplateBytes templ{};
    for (size_t i = 0; i < templ.size(); ++i)
        templ[i] = static_cast<std::uint8_t>((row * 31 + static_cast<int>(i) * 7) % 256);
    return toQString(templateColumnText(templ)).toLatin1();
}

} // namespace

void fail(const QString& text) {
    std::fprintf(stderr, "benchmark: %s\n", qPrintable(text));
    std::exit(1);
}

void writeUserDatabase(const QString& path, int rows) {
    std::u16string error;
    if (!writeSampleDatabase(toU16(path), &error))
        fail(toQString(error));
    sqlite3* db = openFile(path);
    // All inserts share one transaction, so the file is synced once at COMMIT rather than once per
    // row.
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    check(db,
          sqlite3_prepare_v2(db, "INSERT INTO USER(用户名, 指纹信息) VALUES (?, ?)", -1, &insert,
                             nullptr),
          SQLITE_OK);
    for (int row = 0; row < rows; ++row) {
        const QByteArray name = QStringLiteral("用户%1").arg(row).toUtf8();
        const QByteArray templ = templateText(row);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because name and templ are destroyed at
        // the end of each iteration.
        sqlite3_bind_text(insert, 1, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, templ.constData(), static_cast<int>(templ.size()),
                          SQLITE_TRANSIENT);
        check(db, sqlite3_step(insert), SQLITE_DONE);
        // Resetting lets the one prepared statement run again for the next row, whose bindings
        // replace these.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

int countUsers(const QString& path) {
    sqlite3* db = openFile(path);
    sqlite3_stmt* count = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT count(*) FROM USER", -1, &count, nullptr), SQLITE_OK);
    // count(*) yields exactly one row, so SQLITE_ROW is the only acceptable result.
    check(db, sqlite3_step(count), SQLITE_ROW);
    const int rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

// The copy is flushed to the disk before anything is timed: otherwise the first sync of a
// measured commit would also write the whole freshly copied file.
void copyDatabase(const QString& source, const QString& target) {
    // QFile::copy does not overwrite an existing file, so the old target goes first.
    QFile::remove(target);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
        fail(QStringLiteral("cannot copy %1 to %2").arg(source, target));
    QFile copy(target);
    if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
        fail(QStringLiteral("cannot flush %1").arg(target));
}

DataFolder::DataFolder() {
    if (!dir_.isValid())
        fail(QStringLiteral("no temporary folder"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir_.path()));
}

QString DataFolder::databasePath() const {
    return toQString(databasePathIn(toU16(dir_.path())));
}

std::string sizedLabel(const char* what, int rows) {
    // The English locale groups thousands with commas whatever the system locale: 10000 gives
    // "<what>, 10,000 rows".
    return std::string(what) + ", " + QLocale(QLocale::English).toString(rows).toStdString() +
           " rows";
}

} // namespace kestrel::bench
