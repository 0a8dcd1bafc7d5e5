#pragma once
// The scans of USER's names that stop at a given name (the delete-one look-up and the add's
// check for a name already taken), run in one read snapshot so that a row another program
// deletes while the scan runs is either read or skipped, never found gone half-way.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrel {

struct ScannerStore;

struct NameScan {
    std::optional<int> match;              // the position of the first row with the name
    int rowsRead = 0;                      // rows whose name was read, the match included
    std::vector<std::uint32_t> unreadable; // codes of names without a text form, in row order
};

// Contract: store's user set is open and not empty. Reads names from the first row on until one
// equals `name`, the rows end, `rowLimit` rows were read, or (when stopAtUnreadable) a name
// has no text form. A match leaves the record set on its row. The read snapshot ends before
// the scan returns, so the caller may show boxes; store errors raise DatabaseError.
NameScan scanUserNames(ScannerStore& store, std::u16string_view name, int rowLimit,
                       bool stopAtUnreadable);

} // namespace kestrel
