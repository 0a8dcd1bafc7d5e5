#pragma once
// Lets a run of reads that shows nothing to the administrator share one read transaction: a
// list fill then costs one lock and one look at the file's header instead of one per row.
// While it lives the reads see one consistent state of the file; another connection's commit
// waits (up to its busy time-out) until the snapshot ends, so it lands wholly before or after
// the run, never in the middle, and nothing stale is ever shown. End it before any message box
// or pause: the scanner's software must not wait on the administrator.
//
// A write through a record set of the database ends the snapshot first and then runs as it
// always does. Snapshots nest; the outermost one opens and ends the transaction.
namespace kestrel {

class Database;

class ReadSnapshot {
  public:
    explicit ReadSnapshot(Database& database);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  private:
    Database& database_;
};

} // namespace kestrel
