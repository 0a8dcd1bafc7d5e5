#pragma once
// Makes a connection fail with SQLITE_INTERRUPT when the record sets' reading cursor
// ("SELECT rowid, <column> ...") reaches row `rows` (0-based): the engine asks the progress
// handler also as a step returns its row, so the step that would deliver that row fails and the
// rows before it were read. At row 0 the first statement run fails already.
#include <cstring>
#include <sqlite3.h>

namespace kestrel::test {

class InterruptAfterRows {
  public:
    InterruptAfterRows(sqlite3* db, int rows) : db_(db), left_(rows + 1), interrupt_(rows == 0) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_ROW, &InterruptAfterRows::onRow, this);
        sqlite3_progress_handler(db_, 1, &InterruptAfterRows::onProgress, this);
    }
    ~InterruptAfterRows() {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    }
    InterruptAfterRows(const InterruptAfterRows&) = delete;
    InterruptAfterRows& operator=(const InterruptAfterRows&) = delete;

  private:
    static int onRow(unsigned, void* self, void* statement, void*) {
        auto* me = static_cast<InterruptAfterRows*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::strncmp(sql, "SELECT rowid, ", 14) == 0 && --me->left_ <= 0)
            me->interrupt_ = true;
        return 0;
    }
    static int onProgress(void* self) { return static_cast<InterruptAfterRows*>(self)->interrupt_; }

    sqlite3* db_;
    int left_;
    bool interrupt_;
};

} // namespace kestrel::test
