#pragma once
// Lets the row deletes of one handler share one write transaction: deleting every user then
// costs one journal and one sync instead of one per row. The outcome is the same as deleting
// row by row: rows deleted before a failure stay deleted (a failing delete first commits the
// ones before it); if the engine gives up the transaction itself or refuses to commit it,
// the deletes are done again one by one, as without a batch, and the first that fails is
// reported. Nothing is shown in between: the write lock is held from the first delete to
// commit(), which must come before any message box or pause.
//
// Other writes through the set (Update) first commit the deletes before them. Destroyed
// without commit() (an exception on its way out), the batch commits what it holds and
// reports nothing; the exception already says what went wrong.
namespace kestrel {

class Recordset;

class DeleteBatch {
  public:
    explicit DeleteBatch(Recordset& set);
    ~DeleteBatch();
    DeleteBatch(const DeleteBatch&) = delete;
    DeleteBatch& operator=(const DeleteBatch&) = delete;

    // Makes the deletes permanent. DatabaseError with the engine's text when one of them could
    // not be (the rows before it are deleted, it and the rows after it are not).
    void commit();

  private:
    Recordset& set_;
    bool done_ = false;
};

} // namespace kestrel
