#include "scanner_fixture.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/database_location.h"
#include "db/scanner_store.h"
#include "db/sqlite_values.h"
#include "linux/linux_services.h"
#include "qt_u16.h"
#include "tools/sample_database.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace kestrel::test {

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

[[noreturn]] void failEngine(sqlite3* db, const QString& sql) {
    fail(QStringLiteral("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql));
}

// Prepares sql on db and binds binds by their type. std::runtime_error on failure.
StatementPtr prepareBound(sqlite3* db, const QString& sql, const QVariantList& binds) {
    sqlite3_stmt* raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &raw, nullptr) !=
        SQLITE_OK)
        failEngine(db, sql);
    StatementPtr statement(raw);
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& value = binds.at(i);
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(raw, i + 1);
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(raw, i + 1, bytes.constData(), static_cast<int>(bytes.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(raw, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(raw, i + 1, value.toDouble());
            break;
        default:
            rc = value.isNull() ? sqlite3_bind_null(raw, i + 1)
                                : kestrel::bindText(raw, i + 1, u16(value.toString()));
            break;
        }
        if (rc != SQLITE_OK)
            failEngine(db, sql);
    }
    return statement;
}

} // namespace

ScannerFixture::ScannerFixture() {
    if (!dir_.isValid())
        fail(QStringLiteral("cannot make a temporary folder: %1").arg(dir_.errorString()));
    folder_ = QDir::cleanPath(dir_.path());
    path_ = qs(kestrel::databasePathIn(u16(folder_)));
    // The program's own lookup finds the database: the Linux one, reading XDG_DATA_DIRS.
    kestrel::installLinuxServices();

    hadDataDirs_ = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    previousDataDirs_ = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(folder_));

    std::u16string error;
    if (!kestrel::writeSampleDatabase(u16(path_), &error))
        fail(qs(error));

    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path_).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    other_.reset(raw);
    if (rc != SQLITE_OK)
        failEngine(raw, path_);
    sqlite3_busy_timeout(raw, kestrel::Database::kBusyTimeoutMs);
}

ScannerFixture::~ScannerFixture() {
    try {
        kestrel::ScannerDatabase.Close();
    } catch (const kestrel::DatabaseError&) {
        // A test that left the engine unable to close has failed already; nothing to add.
    }
    other_.reset();
    if (hadDataDirs_)
        qputenv("XDG_DATA_DIRS", previousDataDirs_);
    else
        qunsetenv("XDG_DATA_DIRS");
}

void ScannerFixture::exec(const QString& sql, const QVariantList& binds) {
    StatementPtr statement = prepareBound(other_.get(), sql, binds);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        failEngine(other_.get(), sql);
}

QList<QVariantList> ScannerFixture::rows(const QString& sql, const QVariantList& binds) {
    StatementPtr statement = prepareBound(other_.get(), sql, binds);
    sqlite3_stmt* raw = statement.get();
    QList<QVariantList> result;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        QVariantList row;
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            const kestrel::FieldValue value = kestrel::columnValue(raw, column);
            row << std::visit(
                [](const auto& v) -> QVariant {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::monostate>)
                        return QVariant();
                    else if constexpr (std::is_same_v<T, std::u16string>)
                        return qs(v);
                    else if constexpr (std::is_same_v<T, kestrel::FieldBytes>)
                        return QByteArray(reinterpret_cast<const char*>(v.data()),
                                          static_cast<qsizetype>(v.size()));
                    else if constexpr (std::is_same_v<T, std::int64_t>)
                        return QVariant::fromValue(static_cast<qint64>(v));
                    else
                        return QVariant::fromValue(v);
                },
                value);
        }
        result << row;
    }
    if (rc != SQLITE_DONE)
        failEngine(other_.get(), sql);
    return result;
}

kestrel::ScannerAccess openUserTable() {
    kestrel::ScannerAccess access([](std::u16string_view) {});
    if (access.OpenDatabase())
        access.OpenUserTable();
    return access;
}

} // namespace kestrel::test
