// The Jet suite's own ODBC calls (odbc_file_connection.h).
#include "odbc_file_connection.h"

#include "db/utf8_text.h"

#include <stdexcept>
#include <vector>
#include <windows.h>
// windows.h first: the ODBC headers use its types.
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace kestrel::contract {

namespace {

// Reuses the UTF-16 buffer as the SQLWCHAR text the wide ODBC calls take; both are 16-bit units on
// Windows. It takes a non-const string because those calls take non-const pointers, and the string
// must outlive the call it is passed to.
SQLWCHAR* wide(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

// The handle's diagnostics as one line.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    // Walks the diagnostic records from 1 upwards until SQLGetDiagRecW returns anything but
    // SQL_SUCCESS, appending " [state] message" for each; the result is empty when the handle has
    // none. The state holds five characters and a terminator.
    std::string text;
    SQLWCHAR state[6] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1;
         SQLGetDiagRecW(type, handle, i, state, &native, message, 1024, &length) == SQL_SUCCESS;
         ++i)
        text += " [" + toUtf8(reinterpret_cast<const char16_t*>(state)) + "] " +
                toUtf8(reinterpret_cast<const char16_t*>(message));
    return text;
}

// Throws for anything but SQL_SUCCESS and SQL_SUCCESS_WITH_INFO. The diagnostics are read from the
// handle given, which must be the one the failed call records them on: for a connection allocation
// that is the environment, not the connection.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
    if (!SQL_SUCCEEDED(rc))
        throw std::runtime_error(std::string(what) + " failed:" + diagnostics(type, handle));
}

// Owns one environment and one connection handle for its lifetime; each exec or rows call makes
// its own statement, which is freed before the call returns.
class OdbcFileConnection : public FileConnection {
  public:
    OdbcFileConnection(const std::u16string& driver, std::u16string_view attributes) {
        check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_HANDLE_ENV, env_,
              "SQLAllocHandle(ENV)");
        // The ODBC version must be set on the environment before a connection handle can be
        // allocated from it.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_,
              "SQLAllocHandle(DBC)");
        // For driver D and attributes "DBQ=f.mdb;PWD=p" the text is "Driver={D};DBQ=f.mdb;PWD=p";
        // with SQL_DRIVER_NOPROMPT the driver fails instead of asking for missing values.
        std::u16string text = u"Driver={" + driver + u"};" + std::u16string(attributes);
        check(SQLDriverConnectW(dbc_, nullptr, wide(text), SQL_NTS, nullptr, 0, nullptr,
                                SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc_, "SQLDriverConnectW");
        // Set only after a successful connect, so the destructor disconnects only a live
        // connection.
        connected_ = true;
    }
    // Disconnects before freeing, and frees the connection before the environment it was allocated
    // from.
    ~OdbcFileConnection() override {
        if (connected_)
            SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    OdbcFileConnection(const OdbcFileConnection&) = delete;
    OdbcFileConnection& operator=(const OdbcFileConnection&) = delete;

    // The temporary runs the statement in its constructor and frees it at the end of the
    // expression; any result set is discarded.
    void exec(std::u16string_view sql) override { Statement(dbc_, sql); }

    // Each fetched row becomes one string with '|' between columns, e.g. "a|<null>" for a text
    // column and a null one. The loop ends on SQL_NO_DATA; any other failure throws.
    std::vector<std::u16string> rows(std::u16string_view sql) override {
        Statement statement(dbc_, sql);
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement.handle, &columns);
        std::vector<std::u16string> result;
        SQLRETURN rc = SQL_SUCCESS;
        while ((rc = SQLFetch(statement.handle)) != SQL_NO_DATA) {
            check(rc, SQL_HANDLE_STMT, statement.handle, "SQLFetch");
            std::u16string row;
            for (SQLUSMALLINT column = 1; column <= columns; ++column) {
                if (column > 1)
                    row += u'|';
                row += readColumn(statement.handle, column);
            }
            result.push_back(std::move(row));
        }
        return result;
    }

  private:
    struct Statement {
        Statement(SQLHDBC dbc, std::u16string_view sql) {
            check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle), SQL_HANDLE_DBC, dbc,
                  "SQLAllocHandle(STMT)");
            // Copied because SQLExecDirectW with SQL_NTS needs a terminated, writable buffer,
            // which a string_view does not give.
            std::u16string text(sql);
            const SQLRETURN rc = SQLExecDirectW(handle, wide(text), SQL_NTS);
            // SQL_NO_DATA is accepted because an UPDATE or DELETE that touches no row returns it.
            if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
                // Read before the handle is freed, since the records live on it. The handle is
                // freed here because a constructor that throws never runs the destructor.
                const std::string why = diagnostics(SQL_HANDLE_STMT, handle);
                SQLFreeHandle(SQL_HANDLE_STMT, handle);
                throw std::runtime_error(toUtf8(sql) + " failed:" + why);
            }
        }
        ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        SQLHSTMT handle = SQL_NULL_HSTMT;
    };

    // Long text arrives in pieces: Jet's memo columns are read as UTF-16 in chunks.
    static std::u16string readColumn(SQLHSTMT statement, SQLUSMALLINT column) {
        // Calls SQLGetData on one column until the driver reports no more. SQL_SUCCESS_WITH_INFO
        // means the piece was truncated and more remains.
        std::u16string value;
        SQLWCHAR buffer[256];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc =
                SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, statement, "SQLGetData");
            // A null becomes the marker "<null>", so it stays distinct from an empty text in the
            // joined row.
            if (indicator == SQL_NULL_DATA)
                return u"<null>";
            // The driver ends each piece with a terminator, so a piece holds at most 255
            // characters. The indicator counts the bytes still left before this piece. For 600
            // characters it is 1200, so 255 are taken (with info); then 690, so 255 more; then
            // 180, so 90 with SQL_SUCCESS, giving 600 in all.
            const SQLLEN capacity = sizeof buffer / sizeof buffer[0] - 1;
            const SQLLEN got =
                (indicator == SQL_NO_TOTAL || indicator / SQLLEN(sizeof(SQLWCHAR)) > capacity)
                    ? capacity
                    : indicator / SQLLEN(sizeof(SQLWCHAR));
            value.append(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(got));
            if (rc == SQL_SUCCESS)
                break;
        }
        return value;
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

} // namespace

// Makes the empty file through the installer API first, then opens it with a connection of its own
// to create the tables and set the password.
void createJetFile(const std::u16string& driver, const std::u16string& path,
                   std::u16string_view password) {
    // Attribute pairs end with a zero each and the list with one more.
    std::u16string attributes = u"CREATE_DB=\"" + path + u"\" General";
    // Each attribute pair ends with a zero and the list with one more, so the text gets two zeros.
    attributes.push_back(u'\0');
    attributes.push_back(u'\0');
    // Copied because wide needs a writable string.
    std::u16string name = driver;
    // With no parent window no dialog appears; on failure the installer's first error message is
    // reported.
    if (!SQLConfigDataSourceW(nullptr, ODBC_ADD_DSN, wide(name), wide(attributes))) {
        DWORD code = 0;
        WCHAR message[512] = {};
        WORD length = 0;
        SQLInstallerErrorW(1, &code, message, 512, &length);
        throw std::runtime_error("CREATE_DB failed: " +
                                 toUtf8(reinterpret_cast<const char16_t*>(message)));
    }
    // Exclusive=1 gives this connection the file alone, which a password change needs.
    // ExtendedAnsiSQL=1 selects the SQL mode that accepts ALTER DATABASE.
    OdbcFileConnection file(driver, u"DBQ=" + path + u";Exclusive=1;ExtendedAnsiSQL=1");
    file.exec(u"CREATE TABLE [Login]([用户名] TEXT(50), [密码] TEXT(50))");
    file.exec(u"CREATE TABLE [USER]([用户名] TEXT(50), [指纹信息] MEMO)");
    file.exec(u"CREATE TABLE [Switch]([指纹开关] TEXT(50))");
    // The new password comes first and NULL second as the old one, since a fresh file has none.
    // The connection closes at the end of the function, releasing the exclusive open.
    file.exec(u"ALTER DATABASE PASSWORD [" + std::u16string(password) + u"] NULL");
}

// Ownership passes to the caller; a failed connect throws from the constructor and nothing is
// returned.
std::unique_ptr<FileConnection> connectOdbcFile(const std::u16string& driver,
                                                std::u16string_view attributes) {
    return std::make_unique<OdbcFileConnection>(driver, attributes);
}

} // namespace kestrel::contract
