#pragma once
// A write transaction that rolls back unless committed, so a failure half-way leaves the file
// as it was before BEGIN.
struct sqlite3;

namespace kestrel {

class TransactionGuard {
  public:
    // Begins an immediate transaction (takes the write lock now, waiting up to the busy
    // time-out). DatabaseError with the engine text when it cannot.
    explicit TransactionGuard(sqlite3* db);
    // Rolls back unless commit() succeeded; never throws.
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Commits. DatabaseError with the engine text on failure (the destructor then rolls back).
    void commit();

  private:
    sqlite3* db_;
    bool committed_ = false;
};

} // namespace kestrel
