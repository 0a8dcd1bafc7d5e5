// kestrel-bench-odbc: the ODBC engine through the SQLite ODBC driver (the tests' stand-in for
// the Access driver), on a USER table of 10,000 rows.
//   list fill:  the record set's scan (open, every row's name read through a read snapshot)
//               against a plain SQLFetch loop over the same driver into the same list; goal 2x
//   Move(n):    MoveFirst + Move(9999) against MoveFirst + Move(9) on an open set: one fetch
//               either way, not n; goal 2x
// The driver comes from the odbcinst.ini the build wrote (ODBCSYSINI), never the system's.
#include "bench_report.h"
#include "standin_opener.h"
#include "stopwatch.h"

#include "db/database.h"
#include "db/field_text.h"
#include "db/read_snapshot.h"
#include "db/recordset.h"
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "odbc/odbc_api.h"
#include "odbc/odbc_dialect.h"
#include "odbc/odbc_store.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace kestrel;
using namespace kestrel::bench;

namespace {

constexpr int kRows = 10000;
constexpr std::u16string_view kStandIn = u"" KESTREL_ODBC_STANDIN_DRIVER;

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "kestrel-bench-odbc: %s\n", text.c_str());
    std::exit(1);
}

void makeTable(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        fail("cannot create the database");
    std::string sql = "CREATE TABLE USER(用户名 TEXT, 指纹信息 TEXT); BEGIN;";
    for (int row = 0; row < kRows; ++row)
        sql += "INSERT INTO USER VALUES('用户" + std::to_string(row) + "', hex(zeroblob(512)));";
    sql += "COMMIT;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    sqlite3_close(db);
}

// The floor: the names read by a plain forward-only SQLFetch loop into a list.
double plainFetchLoop(const std::u16string& path, std::vector<std::u16string>& list) {
    const Stopwatch watch;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLHSTMT statement = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // The same driver with the same connection text as the engine's. Not the engine's larger
    // page cache (prepareOdbcConnection): one pass over the table gains nothing from it and
    // pays for its pages, so the floor is faster without it.
    std::u16string text = odbcConnectionText(
        OdbcDriver{std::u16string(kStandIn), OdbcDialect::SqliteStandIn}, path, StoreOptions{});
    if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, odbcText(text), SQL_NTS, nullptr, 0, nullptr,
                                         SQL_DRIVER_NOPROMPT)))
        fail("the plain loop could not connect");
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement);
    std::u16string sql = u"SELECT [用户名] FROM [USER]";
    SQLExecDirectW(statement, odbcText(sql), SQL_NTS);
    list.clear();
    SQLWCHAR name[256];
    while (SQL_SUCCEEDED(SQLFetch(statement))) {
        SQLLEN length = 0;
        SQLGetData(statement, 1, SQL_C_WCHAR, name, sizeof name, &length);
        list.push_back(fromOdbcText(name, static_cast<std::size_t>(length) / sizeof(SQLWCHAR)));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return watch.elapsedMs();
}

void openStandIn(Database& database, const std::u16string& path) {
    database.setStoreOpener(contract::odbcStandInOpener(std::u16string(kStandIn)));
    database.Open(path, false, false, kConnectText);
}

// The program's way: the database opened, the set opened, every name read through the set.
double recordsetFill(const std::u16string& path, std::vector<std::u16string>& list) {
    const Stopwatch watch;
    Database database;
    openStandIn(database, path);
    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, kUserStatement, 0);
    list.clear();
    {
        const ReadSnapshot snapshot(database);
        if (!set.IsEOF())
            set.MoveFirst();
        while (!set.IsEOF()) {
            list.push_back(readFieldText(set, kNameColumn));
            set.MoveNext();
        }
    }
    set.Close();
    database.Close();
    return watch.elapsedMs();
}

} // namespace

int main() {
    namespace fs = std::filesystem;
    std::setlocale(LC_ALL, "C.UTF-8"); // the driver manager converts wide text by the locale
    std::string folder = (fs::temp_directory_path() / "kestrel-bench-odbc-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        fail("no temporary folder");
    ::setenv("ODBCSYSINI", KESTREL_BENCH_ODBC_SYSINI, 1);
    const std::string file = folder + "/Halden.MDB";
    makeTable(file);
    const std::u16string path = fromUtf8(file);

    printTitle("ODBC engine through the SQLite ODBC driver, USER table of 10,000 rows");
    std::vector<std::u16string> ours, plain;
    std::vector<double> figure, floor;
    int runs = repeat([&](int run) {
        for (const bool program : {run % 2 == 0, run % 2 != 0}) {
            if (program)
                figure.push_back(recordsetFill(path, ours));
            else
                floor.push_back(plainFetchLoop(path, plain));
        }
    });
    if (ours != plain || ours.size() != static_cast<std::size_t>(kRows))
        fail("the two ways read different lists");
    double ratio = median(figure) / median(floor);
    printRow({"ODBC list fill, 10,000 rows", milliseconds(median(figure)),
              milliseconds(median(floor)), times(ratio), "<= 2x", ratio <= 2.0, runs});

    Database database;
    openStandIn(database, path);
    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, kUserStatement, 0);
    auto moveTo = [&](int row) {
        const Stopwatch watch;
        for (int i = 0; i < 100; ++i) {
            set.MoveFirst();
            set.Move(row - 1);
        }
        if (set.IsEOF())
            fail("a move went past the end");
        return watch.elapsedMs() / 100;
    };
    std::vector<double> far, near;
    runs = repeat([&](int run) {
        for (const bool toFar : {run % 2 == 0, run % 2 != 0}) {
            if (toFar)
                far.push_back(moveTo(kRows));
            else
                near.push_back(moveTo(10));
        }
    });
    ratio = median(far) / median(near);
    printRow({"ODBC Move(n) to row 10,000 vs row 10", milliseconds(median(far)),
              milliseconds(median(near)), times(ratio), "<= 2x", ratio <= 2.0, runs});
    set.Close();
    database.Close();
    fs::remove_all(folder);
}
