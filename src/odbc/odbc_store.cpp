// The ODBC engine behind the record sets (odbc_store.h).
#include "odbc/odbc_store.h"

#include "db/database_error.h"
#include "db/sqlite_store.h"
#include "odbc/ascii_case.h"
#include "odbc/keyset_cursor.h"
#include "odbc/keyset_rows.h"
#include "odbc/odbc_dialect.h"
#include "odbc/odbc_errors.h"
#include "odbc/odbc_handles.h"
#include "odbc/odbc_statements.h"
#include "odbc/standin_cursor.h"

#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace kestrel {

namespace {

class OdbcConnection final : public StoreConnection {
  public:
    // The environment must outlive the connection handle: members are destroyed in reverse order,
    // so handle_ is freed before environment_.
    OdbcConnection(OdbcEnvironment environment, OdbcConnectionHandle handle, OdbcDialect dialect)
        : environment_(std::move(environment)), handle_(std::move(handle)), dialect_(dialect) {}
    // After close() the handle is null, so a closed connection is not disconnected twice.
    ~OdbcConnection() override {
        if (handle_.get() != nullptr)
            SQLDisconnect(handle_.get());
    }

    // The rows returned hold a reference to reading_, so this connection must outlive them.
    std::unique_ptr<TableRows> openTable(std::u16string_view table) override;

    // The driver has no read transaction; a snapshot lets a set read a row once per move.
    bool beginRead() override {
        // Each KeysetRows from openTable sees this flag at once through its reference.
        reading_ = true;
        return true;
    }
    void endRead() override { reading_ = false; }

    void beginWrite() override {
        // Turning autocommit off starts the transaction; commit or rollback turns it back on.
        setAutocommit(false);
        writing_ = true;
    }
    bool inTransaction() override { return writing_; }
    bool commit() override {
        // On a failed commit writing_ stays true and autocommit stays off, so the caller can still
        // roll back.
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, handle_.get(), SQL_COMMIT);
        if (!SQL_SUCCEEDED(rc))
            return false;
        endWrite();
        return true;
    }
    void rollback() override {
        // The rollback's result is not checked; the connection leaves write mode either way.
        SQLEndTran(SQL_HANDLE_DBC, handle_.get(), SQL_ROLLBACK);
        endWrite();
    }

    void close() override {
        // If the disconnect fails this throws before reset, so the handle is still owned and the
        // destructor disconnects again.
        checkOdbc(SQLDisconnect(handle_.get()), SQL_HANDLE_DBC, handle_.get());
        handle_.reset();
    }

    SQLHDBC handle() const { return handle_.get(); }
    const bool& reading() const { return reading_; }

  private:
    void setAutocommit(bool on) {
        const auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        checkOdbc(SQLSetConnectAttr(handle_.get(), SQL_ATTR_AUTOCOMMIT,
                                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value)), 0),
                  SQL_HANDLE_DBC, handle_.get());
    }
    void endWrite() {
        writing_ = false;
        try {
            setAutocommit(true);
        } catch (const DatabaseError&) {
            // The next write fails with the driver's text if the connection is really broken.
        }
    }

    OdbcEnvironment environment_;
    OdbcConnectionHandle handle_;
    OdbcDialect dialect_;
    bool reading_ = false;
    bool writing_ = false;
};

std::unique_ptr<TableRows> OdbcConnection::openTable(std::u16string_view table) {
    std::u16string quoted = bracketIdentifier(table);
    std::unique_ptr<BookmarkCursor> cursor;
    if (dialect_ == OdbcDialect::SqliteStandIn)
        cursor = std::make_unique<StandInCursor>(handle_.get(), std::move(quoted));
    else
        cursor = std::make_unique<KeysetCursor>(handle_.get(), u"SELECT * FROM " + quoted, 0,
                                                describeColumns(handle_.get(), quoted));
    return std::make_unique<KeysetRows>(std::move(cursor), reading_);
}

OdbcEnvironment newEnvironment() {
    OdbcEnvironment environment = allocateOdbcHandle<SQL_HANDLE_ENV>(SQL_NULL_HANDLE);
    // ODBC requires the version attribute before any connection handle is allocated from the
    // environment.
    checkOdbc(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0),
              SQL_HANDLE_ENV, environment.get());
    return environment;
}

// A file that is not a database of the driver's, or one without a single table, fails at open
// as with the SQLite engine, not at the first record set.
void requireTables(SQLHDBC connection) {
    OdbcStatement tables = allocateOdbcHandle<SQL_HANDLE_STMT>(connection);
    std::u16string type = u"TABLE";
    // Lists objects of type TABLE only; one fetched row is enough to pass.
    checkOdbc(SQLTablesW(tables.get(), nullptr, 0, nullptr, 0, nullptr, 0, odbcText(type), SQL_NTS),
              SQL_HANDLE_STMT, tables.get());
    const SQLRETURN rc = SQLFetch(tables.get());
    // An empty list is reported as SQLite's "not a database", as the SQLite engine does.
    if (rc == SQL_NO_DATA)
        throw DatabaseError(SQLITE_NOTADB, u"file is not a database");
    // Any other fetch failure raises the driver's own diagnostic.
    checkOdbc(rc, SQL_HANDLE_STMT, tables.get());
}

} // namespace

// Lists the installed drivers. A Jet file wants a driver that names *.mdb, the system's Jet
// driver (which does not name *.accdb) before an ACE one; an ACE file wants one that names
// *.accdb. The name alone is never trusted: localised systems may name drivers otherwise.
std::optional<OdbcDriver> findAccessDriver(FileFormat format) {
    // Other formats get no ODBC driver and the caller opens them otherwise.
    if (format != FileFormat::Jet3 && format != FileFormat::Jet4 && format != FileFormat::Ace)
        return std::nullopt;
    OdbcEnvironment environment = newEnvironment();
    std::optional<OdbcDriver> jet;
    std::optional<OdbcDriver> ace;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    std::array<SQLWCHAR, 512> name{};
    std::array<SQLWCHAR, 4096> attributes{};
    for (;;) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        // The attribute list holds several zero-ended texts; zeroing first means anything past
        // what the driver wrote reads as zero.
        attributes.fill(0); // the reported length may overstate; what lies past the text is 0
        const SQLRETURN rc =
            SQLDriversW(environment.get(), direction, name.data(),
                        static_cast<SQLSMALLINT>(name.size()), &nameLength, attributes.data(),
                        static_cast<SQLSMALLINT>(attributes.size()), &attributesLength);
        // SQL_NO_DATA after the last driver, or any failure, ends the listing.
        if (!SQL_SUCCEEDED(rc))
            break;
        direction = SQL_FETCH_NEXT;
        const std::u16string driverName =
            zeroEndedOdbcText(name.data(), name.size() - 1, nameLength);
        // The attributes are "key=value" texts, each ended by a zero.
        const std::u16string described =
            driverName + u";" +
            fromOdbcText(attributes.data(),
                         std::min<std::size_t>(static_cast<std::size_t>(attributesLength),
                                               attributes.size() - 1));
        const bool mdb = containsIgnoringAsciiCase(described, u"*.mdb");
        const bool accdb = containsIgnoringAsciiCase(described, u"*.accdb");
        // A driver naming both patterns counts only as ACE; the first driver of each kind found is
        // kept.
        if (accdb && !ace)
            ace = OdbcDriver{driverName, OdbcDialect::Access};
        else if (mdb && !accdb && !jet)
            jet = OdbcDriver{driverName, OdbcDialect::Access};
    }
    if (format == FileFormat::Ace)
        return ace;
    // A Jet file falls back to an ACE driver, which reads Jet files too.
    return jet ? jet : ace;
}

std::unique_ptr<StoreConnection>
openOdbcStore(std::u16string_view path, const StoreOptions& options, const OdbcDriver& driver) {
    OdbcEnvironment environment = newEnvironment();
    OdbcConnectionHandle connection = allocateOdbcHandle<SQL_HANDLE_DBC>(environment.get());
    std::u16string text = odbcConnectionText(driver, path, options);
    SQLSMALLINT outLength = 0;
    checkOdbc(SQLDriverConnectW(connection.get(), nullptr, odbcText(text), SQL_NTS, nullptr, 0,
                                &outLength, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, connection.get());
    // Owned from here, so if preparing or the table check throws, the destructor disconnects.
    auto store = std::make_unique<OdbcConnection>(std::move(environment), std::move(connection),
                                                  driver.dialect);
    prepareOdbcConnection(store->handle(), driver.dialect);
    requireTables(store->handle());
    return store;
}

std::unique_ptr<StoreConnection> openStoreWithOdbc(FileFormat format, std::u16string_view path,
                                                   const StoreOptions& options) {
    switch (format) {
    case FileFormat::Jet3:
    case FileFormat::Jet4:
    case FileFormat::Ace: {
        const std::optional<OdbcDriver> driver = findAccessDriver(format);
        // Thrown as kDriverMissing, which storeCodeOfOdbcDiagnostic also gives for SQLSTATE IM002.
        if (!driver)
            throw DatabaseError(kDriverMissing, u"no installed ODBC driver opens this file");
        return openOdbcStore(path, options, *driver);
    }
    case FileFormat::Sqlite:
    case FileFormat::Unknown:
        break;
    }
    // SQLite and unknown formats go to the embedded engine and never touch ODBC.
    return openEmbeddedStore(format, path, options);
}

} // namespace kestrel
