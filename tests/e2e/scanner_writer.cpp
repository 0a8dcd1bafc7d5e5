// Stands in for the scanner's own software in the concurrency test: for a while it inserts,
// updates and deletes USER rows of its own and rewrites the Switch row, through raw SQLite on
// the same file, holding its locks for short times (well under the program's busy time-out).
//
//   kestrel-e2e-scanner-writer <database file> <milliseconds> <seed>
//
// Prints "READY" once the file is open. At its end it prints every row it wrote and did not
// delete ("ROW rowid<TAB>name<TAB>template", as they must now stand), the name of every row
// it deleted ("DELETED name"; a rowid may be given out again), its last Switch value
// ("SWITCH value"), what it did ("STATS ...") and "DONE", then exits 0. A failure it cannot
// get past: "ERROR ..." and exit 1.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The busy time-out of the scanner's software: it waits for the program's short writes too.
constexpr int kBusyTimeoutMs = 5000;
// At most this many rows of its own at a time, so that USER stays well under 100 rows.
constexpr std::size_t kMostRows = 15;
// Lock holds stay below this (the program waits up to 5 s).
constexpr int kLongestHoldMs = 700;

struct Row {
    std::string name;
    std::string templateText;
};

struct Stats {
    int inserts = 0;
    int updates = 0;
    int deletes = 0;
    int switches = 0;
    int transactions = 0;
    int heldTransactions = 0;
    int readHolds = 0;
    long long longestHoldMs = 0;
    long long totalHoldMs = 0;
    int waitsForProgram = 0; // a lock that took more than 5 ms to get
    int retries = 0;         // transactions given up on a busy answer and run again
};

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    std::printf("ERROR %s: %s\n", what.c_str(), db != nullptr ? sqlite3_errmsg(db) : "");
    std::fflush(stdout);
    std::exit(1);
}

class Writer {
  public:
    Writer(sqlite3* db, unsigned seed) : db_(db), random_(seed) {}

    void runFor(std::chrono::milliseconds duration);
    void report() const;

  private:
    // One transaction's changes, applied to the record only once it has committed.
    struct Pending {
        std::map<sqlite3_int64, Row> written;
        std::vector<sqlite3_int64> deleted;
        bool switchWritten = false;
    };
    enum class Step { Done, Busy };

    // Runs one statement with text parameters and, when rowid is not 0, the rowid last.
    Step runStatement(const char* sql, const std::vector<std::string>& texts,
                      sqlite3_int64 rowid = 0);

    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    // Mostly short holds, a third of them up to kLongestHoldMs.
    int holdTime() { return between(0, 2) == 0 ? between(0, kLongestHoldMs) : between(0, 100); }
    std::string randomTemplate();
    std::string newName() { return "扫描仪用户" + std::to_string(++names_); }
    // Returns false on a busy answer; every other failure ends the process.
    bool exec(const char* sql);
    Step writeOne(Pending& pending);
    Step insertRow(Pending& pending);
    Step updateRow(Pending& pending, sqlite3_int64 rowid);
    Step deleteRow(Pending& pending, sqlite3_int64 rowid);
    Step rewriteSwitch(Pending& pending);
    bool runTransaction();
    void holdFor(int ms, Clock::time_point since);

    sqlite3* db_;
    std::mt19937 random_;
    std::map<sqlite3_int64, Row> rows_; // written and not deleted, as they now stand
    std::vector<std::string> deleted_;  // the last names of the rows it deleted
    std::string switchValue_;
    int names_ = 0;
    Stats stats_;
};

std::string Writer::randomTemplate() {
    std::string text;
    text.reserve(1024);
    for (int i = 0; i < 512; ++i) {
        const int b = between(0, 255);
        text += static_cast<char>('0' + b / 10);
        text += static_cast<char>('0' + b % 10);
    }
    return text;
}

bool Writer::exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY)
        return false;
    if (rc != SQLITE_OK)
        fail(db_, sql);
    return true;
}

Writer::Step Writer::runStatement(const char* sql, const std::vector<std::string>& texts,
                                  sqlite3_int64 rowid) {
    sqlite3* db = db_;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        fail(db, sql);
    int index = 1;
    for (const std::string& text : texts)
        sqlite3_bind_text(statement, index++, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    if (rowid != 0)
        sqlite3_bind_int64(statement, index, rowid);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc == SQLITE_BUSY)
        return Step::Busy;
    if (rc != SQLITE_DONE)
        fail(db, sql);
    return Step::Done;
}

Writer::Step Writer::insertRow(Pending& pending) {
    Row row{newName(), randomTemplate()};
    if (runStatement("INSERT INTO USER(用户名, 指纹信息) VALUES (?, ?)",
                     {row.name, row.templateText}) == Step::Busy)
        return Step::Busy;
    pending.written[sqlite3_last_insert_rowid(db_)] = row;
    return Step::Done;
}

Writer::Step Writer::updateRow(Pending& pending, sqlite3_int64 rowid) {
    Row row = pending.written.count(rowid) ? pending.written[rowid] : rows_.at(rowid);
    row.templateText = randomTemplate();
    if (between(0, 1) == 1)
        row.name = newName() + "改";
    if (runStatement("UPDATE USER SET 用户名=?, 指纹信息=? WHERE rowid=?",
                     {row.name, row.templateText}, rowid) == Step::Busy)
        return Step::Busy;
    if (sqlite3_changes(db_) != 1)
        fail(db_, "the row " + std::to_string(rowid) + " to update is gone");
    pending.written[rowid] = row;
    return Step::Done;
}

Writer::Step Writer::deleteRow(Pending& pending, sqlite3_int64 rowid) {
    if (runStatement("DELETE FROM USER WHERE rowid=?", {}, rowid) == Step::Busy)
        return Step::Busy;
    if (sqlite3_changes(db_) != 1)
        fail(db_, "the row " + std::to_string(rowid) + " to delete is gone");
    pending.written.erase(rowid);
    pending.deleted.push_back(rowid);
    return Step::Done;
}

Writer::Step Writer::rewriteSwitch(Pending& pending) {
    if (runStatement("UPDATE Switch SET 指纹开关=?", {"open"}) == Step::Busy)
        return Step::Busy;
    pending.switchWritten = true;
    return Step::Done;
}

// One change: insert, update, delete or the switch, among the rows that exist at this point
// of the transaction.
Writer::Step Writer::writeOne(Pending& pending) {
    std::vector<sqlite3_int64> present;
    for (const auto& entry : rows_) {
        if (std::find(pending.deleted.begin(), pending.deleted.end(), entry.first) ==
            pending.deleted.end())
            present.push_back(entry.first);
    }
    for (const auto& entry : pending.written) {
        if (!rows_.count(entry.first))
            present.push_back(entry.first);
    }
    const int choice = between(0, 9);
    if (choice < 4 && present.size() < kMostRows)
        return insertRow(pending);
    if (present.empty())
        return rewriteSwitch(pending);
    const sqlite3_int64 rowid =
        present.at(static_cast<std::size_t>(between(0, static_cast<int>(present.size()) - 1)));
    if (choice < 7)
        return updateRow(pending, rowid);
    if (choice < 9 || present.size() >= kMostRows)
        return deleteRow(pending, rowid);
    return rewriteSwitch(pending);
}

void Writer::holdFor(int ms, Clock::time_point since) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const long long held =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    stats_.totalHoldMs += held;
    if (held > stats_.longestHoldMs)
        stats_.longestHoldMs = held;
}

// One transaction of a kind chosen at random; false when a busy answer made it roll back.
bool Writer::runTransaction() {
    const int kind = between(0, 9);
    Pending pending;
    if (kind < 2) {
        // A reader that keeps its read lock a while: the program's writes wait for it.
        const auto asked = Clock::now();
        if (!exec("BEGIN") || !exec("SELECT count(*) FROM USER")) {
            exec("ROLLBACK");
            return false;
        }
        const auto got = Clock::now();
        if (got - asked > std::chrono::milliseconds(5))
            ++stats_.waitsForProgram;
        holdFor(holdTime(), got);
        ++stats_.readHolds;
        return exec("COMMIT");
    }
    if (kind < 5) {
        // A single change on its own, committed at once.
        const auto asked = Clock::now();
        if (writeOne(pending) == Step::Busy)
            return false;
        if (Clock::now() - asked > std::chrono::milliseconds(5))
            ++stats_.waitsForProgram;
    } else {
        // A few changes under a write lock (reserved, or exclusive: then the program cannot
        // even read) held a while before the commit.
        const auto asked = Clock::now();
        if (!exec(kind < 8 ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE"))
            return false;
        const auto got = Clock::now();
        if (got - asked > std::chrono::milliseconds(5))
            ++stats_.waitsForProgram;
        const int changes = between(1, 3);
        for (int i = 0; i < changes; ++i) {
            if (writeOne(pending) == Step::Busy) {
                exec("ROLLBACK");
                return false;
            }
        }
        holdFor(holdTime(), got);
        if (!exec("COMMIT")) {
            exec("ROLLBACK");
            return false;
        }
        ++stats_.heldTransactions;
    }
    for (const sqlite3_int64 rowid : pending.deleted) {
        const auto row = rows_.find(rowid);
        if (row != rows_.end()) {
            deleted_.push_back(row->second.name);
            rows_.erase(row);
        }
    }
    for (const auto& [rowid, row] : pending.written) {
        if (!rows_.count(rowid)) {
            ++stats_.inserts;
        } else {
            ++stats_.updates;
        }
        rows_[rowid] = row;
    }
    stats_.deletes += static_cast<int>(pending.deleted.size());
    if (pending.switchWritten) {
        switchValue_ = "open";
        ++stats_.switches;
    }
    return true;
}

void Writer::runFor(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        if (runTransaction())
            ++stats_.transactions;
        else
            ++stats_.retries;
        // Pauses between transactions, as the scanner's software has between its own jobs.
        std::this_thread::sleep_for(std::chrono::milliseconds(between(20, 150)));
    }
}

void Writer::report() const {
    for (const auto& [rowid, row] : rows_)
        std::printf("ROW %lld\t%s\t%s\n", static_cast<long long>(rowid), row.name.c_str(),
                    row.templateText.c_str());
    for (const std::string& name : deleted_)
        std::printf("DELETED %s\n", name.c_str());
    if (!switchValue_.empty())
        std::printf("SWITCH %s\n", switchValue_.c_str());
    std::printf("STATS inserts=%d updates=%d deletes=%d switch-rewrites=%d transactions=%d "
                "held-write-transactions=%d held-reads=%d longest-hold-ms=%lld "
                "total-hold-ms=%lld waits-for-the-program=%d busy-retries=%d\n",
                stats_.inserts, stats_.updates, stats_.deletes, stats_.switches,
                stats_.transactions, stats_.heldTransactions, stats_.readHolds,
                stats_.longestHoldMs, stats_.totalHoldMs, stats_.waitsForProgram, stats_.retries);
    std::printf("DONE\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <database file> <milliseconds> <seed>\n", argv[0]);
        return 64;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(db, "open");
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::printf("READY\n");
    std::fflush(stdout);

    Writer writer(db, static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    writer.runFor(std::chrono::milliseconds(std::atoi(argv[2])));
    writer.report();
    std::fflush(stdout);
    if (sqlite3_close(db) != SQLITE_OK)
        fail(db, "close");
    return 0;
}
