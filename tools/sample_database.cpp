#include "tools/sample_database.h"

#include "db/database_error.h"
#include "db/sqlite_handles.h"
#include "db/sqlite_values.h"
#include "db/transaction_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace kestrel {

namespace {

const char* const kSchema = "CREATE TABLE Login(\"用户名\" TEXT, \"密码\" TEXT);"
                            "CREATE TABLE USER(\"用户名\" TEXT, \"指纹信息\" TEXT);"
                            "CREATE TABLE Switch(\"指纹开关\" TEXT);";

// Runs one INSERT with its values bound as text. DatabaseError with the engine text.
void insertRow(sqlite3* db, const QString& sql, const QStringList& values) {
    StatementPtr insert = prepareStatement(db, sql);
    for (int i = 0; i < values.size(); ++i) {
        if (bindText(insert.get(), i + 1, values.at(i)) != SQLITE_OK)
            throwEngineError(db);
    }
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
        throwEngineError(db);
}

/*
** Creates the file and fills it in one transaction. DatabaseError with the engine text; the
** caller removes the file then.
*/
void createAndFill(const QString& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    ConnectionPtr db(raw);
    if (rc != SQLITE_OK)
        throwEngineError(raw);
    TransactionGuard transaction(db.get());
    executeSql(db.get(), kSchema);
    insertRow(db.get(), QStringLiteral("INSERT INTO Login(\"用户名\", \"密码\") VALUES (?, ?)"),
              {QString::fromUtf8(kSampleUserName), QString::fromUtf8(kSamplePassword)});
    insertRow(db.get(), QStringLiteral("INSERT INTO Switch(\"指纹开关\") VALUES (?)"),
              {QStringLiteral("open")});
    transaction.commit();
    if (sqlite3_close(db.get()) != SQLITE_OK)
        throwEngineError(db.get());
    (void)db.release();
}

void setError(QString* error, const QString& text) {
    if (error != nullptr)
        *error = text;
}

} // namespace

/*
** Refuses an existing path (a dangling link too), makes the parent folders, then writes the
** database. Any failure after the file came into being removes it again.
*/
bool writeSampleDatabase(const QString& path, QString* error) {
    const QFileInfo target(path);
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no path given"));
        return false;
    }
    if (target.exists() || target.isSymLink()) {
        setError(error, QStringLiteral("%1 already exists; it is not overwritten").arg(path));
        return false;
    }
    if (!QDir().mkpath(target.absolutePath())) {
        setError(error, QStringLiteral("cannot create the folder %1").arg(target.absolutePath()));
        return false;
    }
    try {
        createAndFill(path);
        return true;
    } catch (const DatabaseError& failure) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, failure.description()));
        return false;
    }
}

} // namespace kestrel
