#pragma once
// The stand-in driver's reads inside a read snapshot: one column of a table read in rowid order
// by one forward statement, so reading the next row costs a fetch rather than a look-up of its
// own (the stand-in's cursor does not see changes, so outside a snapshot every value is looked
// up afresh by rowid). Keys come in rowid order during a list fill, so the statement usually
// stands just before the wanted row.
#include "db/field_value.h"
#include "odbc/odbc_handles.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

class OdbcRowStepper {
  public:
    // The value of quotedColumn in the row with rowid, nullopt when the table has no such row.
    // A statement for another column replaces the one before.
    std::optional<FieldValue> read(SQLHDBC connection, const std::u16string& quotedTable,
                                   const std::u16string& quotedColumn, std::int64_t rowid);
    // Whether the row with rowid exists, answered by the statement of the last read; nullopt
    // before any read.
    std::optional<bool> exists(std::int64_t rowid);
    // Ends the statement's run; the compiled statement is kept.
    void release();

  private:
    bool locate(std::int64_t rowid);
    void fetch();

    OdbcStatement statement_;
    std::u16string column_;
    std::int64_t from_ = 0; // the bound parameter: the run starts at this rowid
    SQLLEN fromLength_ = 0;
    bool running_ = false;
    bool onRow_ = false;
    std::int64_t rowid_ = 0; // bound to the statement's first column
    SQLLEN rowidLength_ = 0;
    std::optional<FieldValue> value_; // the current row's value, once read
};

} // namespace kestrel
