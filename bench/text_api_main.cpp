// kestrel-bench-text-api: which SQLite text API the store reads UTF-16 text through when the
// file keeps its text as UTF-8 (as the sample database and the scanner's software write it).
// The name column of a UTF-8 file with 100,000 rows (CJK names with digits and ASCII names,
// alternating) is read row by row into a std::u16string each way:
//   figure: sqlite3_column_text + the store's decodeWellFormedUtf8 (what columnValue does for
//           a UTF-8 file, falling back to the engine for malformed bytes)
//   floor:  sqlite3_column_text16, the engine converting
// A ratio at or below 1 says the store's choice is the faster one.
#include "bench_report.h"
#include "stopwatch.h"

#include "db/utf8_text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// Both ways open the file with the flags of the program's store.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "kestrel-bench-text-api: %s\n", text.c_str());
    std::exit(1);
}

void check(sqlite3* db, int rc, int expected) {
    if (rc != expected)
        fail(sqlite3_errmsg(db));
}

// "text API, 100,000 rows".
// Built by appending: GCC 12 warns (-Wrestrict, falsely) about inserting into a string.
std::string sizedLabel(int rows) {
    const std::string digits = std::to_string(rows);
    std::string label = "text API, ";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            label += ',';
        label += digits[i];
    }
    label += " rows";
    return label;
}

// Even rows a CJK name with a number ("王伟17"), odd rows an ASCII one ("user18").
std::string nameOf(int row) {
    static const char* const family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
    static const char* const given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "强", "磊", "军"};
    if (row % 2 != 0)
        return "user" + std::to_string(row);
    return std::string(family[row % 8]) + given[row % 9] + std::to_string(row);
}

// A UTF-8 file at path whose table USER holds rows names in one transaction.
void writeNames(const std::string& path, int rows) {
    sqlite3* db = nullptr;
    check(db,
          sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          SQLITE_OK);
    check(db,
          sqlite3_exec(db, "PRAGMA encoding='UTF-8'; CREATE TABLE USER(用户名 TEXT); BEGIN",
                       nullptr, nullptr, nullptr),
          SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    check(db, sqlite3_prepare_v2(db, "INSERT INTO USER VALUES (?)", -1, &insert, nullptr),
          SQLITE_OK);
    for (int row = 0; row < rows; ++row) {
        const std::string name = nameOf(row);
        sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        check(db, sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

std::u16string byEngine(sqlite3_stmt* select) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(select, 0));
    if (text == nullptr)
        return std::u16string();
    return std::u16string(text, static_cast<std::size_t>(sqlite3_column_bytes16(select, 0)) / 2);
}

std::u16string byStoredBytes(sqlite3_stmt* select) {
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    if (std::optional<std::u16string> decoded =
            decodeWellFormedUtf8(utf8, sqlite3_column_bytes(select, 0)))
        return std::move(*decoded);
    return byEngine(select);
}

// One scan of the column; each text is handed to keep (which may keep it or only count it).
template <class Read, class Keep>
void scan(sqlite3* db, sqlite3_stmt* select, Read read, Keep keep) {
    sqlite3_reset(select);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW)
        keep(read(select));
    if (rc != SQLITE_DONE)
        fail(sqlite3_errmsg(db));
}

// One timed scan; the texts' lengths are summed so that no read can be left out.
template <class Read>
double timedScan(sqlite3* db, sqlite3_stmt* select, Read read, std::size_t expectedUnits) {
    std::size_t units = 0;
    const Stopwatch clock;
    scan(db, select, read, [&units](const std::u16string& text) { units += text.size(); });
    const double elapsed = clock.elapsedMs();
    if (units != expectedUnits)
        fail("a scan read " + std::to_string(units) + " code units, not " +
             std::to_string(expectedUnits));
    return elapsed;
}

void measure(const std::string& path, int rows) {
    writeNames(path, rows);
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(path.c_str(), &db, kOpenFlags, nullptr), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT 用户名 FROM USER", -1, &select, nullptr), SQLITE_OK);

    // Both ways must read the same texts, and the texts the file was written with.
    std::vector<std::u16string> engine, stored;
    scan(db, select, byEngine,
         [&engine](std::u16string text) { engine.push_back(std::move(text)); });
    scan(db, select, byStoredBytes,
         [&stored](std::u16string text) { stored.push_back(std::move(text)); });
    if (engine != stored || static_cast<int>(engine.size()) != rows)
        fail("the two ways read different texts");
    std::size_t units = 0;
    for (int row = 0; row < rows; ++row) {
        if (engine[static_cast<std::size_t>(row)] != fromUtf8(nameOf(row)))
            fail("row " + std::to_string(row) + " does not read as written");
        units += engine[static_cast<std::size_t>(row)].size();
    }

    std::vector<double> figure, floor;
    const int runs = repeat([&](int run) {
        for (const bool ours : {run % 2 == 0, run % 2 != 0}) {
            if (ours)
                figure.push_back(timedScan(db, select, byStoredBytes, units));
            else
                floor.push_back(timedScan(db, select, byEngine, units));
        }
    });
    sqlite3_finalize(select);
    sqlite3_close(db);

    const double ratio = median(figure) / median(floor);
    printRow({sizedLabel(rows), milliseconds(median(figure)), milliseconds(median(floor)),
              times(ratio), "<= 1x", ratio <= 1.0, runs});
    std::printf("  faster here: %s\n", ratio <= 1.0 ? "sqlite3_column_text + decodeWellFormedUtf8"
                                                    : "sqlite3_column_text16");
}

} // namespace

int main() {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "kestrel-bench-text-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        fail("no temporary folder");

    printTitle("text API: UTF-8 file, name column read as UTF-16, column_text + "
               "decodeWellFormedUtf8 vs column_text16");
    for (const int rows : rowCounts({100000})) {
        const std::string path = folder + "/names-" + std::to_string(rows) + ".db";
        measure(path, rows);
        fs::remove(path);
    }
    fs::remove(folder);
    return 0;
}
