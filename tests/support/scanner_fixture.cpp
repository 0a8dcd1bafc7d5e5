// A scanner database of its own for a Qt test (scanner_fixture.h).
#include "scanner_fixture.h"

#include "db/database_location.h"
#include "linux/linux_services.h"
#include "qt_u16.h"

#include <QFile>

namespace kestrel::test {

namespace {

// Turns Qt binds into field values. Unknown or null-pointer variants become null, byte arrays
// become blobs, and Int, LongLong, UInt and Bool become int64 (true becomes 1). Doubles stay
// reals. Anything else becomes text unless it is null, so a null QString binds as NULL, not as
// empty text.
Row fieldValues(const QVariantList& values) {
    Row row;
    for (const QVariant& value : values) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            row.emplace_back(std::monostate{});
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            row.emplace_back(FieldBytes(bytes.begin(), bytes.end()));
            break;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            row.emplace_back(static_cast<std::int64_t>(value.toLongLong()));
            break;
        case QMetaType::Double:
            row.emplace_back(value.toDouble());
            break;
        default:
            if (value.isNull())
                row.emplace_back(std::monostate{});
            else
                row.emplace_back(u16(value.toString()));
            break;
        }
    }
    return row;
}

// Goes the other way for result rows. The int64 alternative goes through qint64, so the variant
// holds a LongLong; the last branch takes whatever alternative remains, as is.
QVariant variant(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> QVariant {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QVariant();
            else if constexpr (std::is_same_v<T, std::u16string>)
                return qs(v);
            else if constexpr (std::is_same_v<T, FieldBytes>)
                return QByteArray(reinterpret_cast<const char*>(v.data()),
                                  static_cast<qsizetype>(v.size()));
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QVariant::fromValue(static_cast<qint64>(v));
            else
                return QVariant::fromValue(v);
        },
        value);
}

} // namespace

// The program's own Linux lookup finds the database, reading XDG_DATA_DIRS.
ScannerFixture::ScannerFixture() : folder_(ScannerFolder::Lookup::Platform) {
    // XDG_DATA_DIRS is set only after folder_ exists, because its value is that folder's path.
    // Whether the variable was set, and its old value, are kept for the destructor.
    installLinuxServices();
    hadDataDirs_ = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    previousDataDirs_ = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(folder()));
}

// Tells unset apart from set-to-empty: a variable that was unset is unset again, not left as an
// empty string.
ScannerFixture::~ScannerFixture() {
    if (hadDataDirs_)
        qputenv("XDG_DATA_DIRS", previousDataDirs_);
    else
        qunsetenv("XDG_DATA_DIRS");
}

void ScannerFixture::exec(const QString& sql, const QVariantList& binds) {
    // toStdString gives UTF-8, which is what the folder passes on to the engine.
    folder_.exec(sql.toStdString(), fieldValues(binds));
}

// Each row becomes one QVariantList in column order, and the rows keep the order in which the
// engine returned them.
QList<QVariantList> ScannerFixture::rows(const QString& sql, const QVariantList& binds) {
    QList<QVariantList> result;
    for (const Row& row : folder_.rows(sql.toStdString(), fieldValues(binds))) {
        QVariantList values;
        for (const FieldValue& value : row)
            values << variant(value);
        result << values;
    }
    return result;
}

// The report callback drops every message. OpenUserTable runs only when OpenDatabase returned
// true.
kestrel::ScannerAccess openUserTable(kestrel::ScannerStore& store) {
    kestrel::ScannerAccess access(store, [](std::u16string_view) {});
    if (access.OpenDatabase())
        access.OpenUserTable();
    return access;
}

} // namespace kestrel::test
