/*
 * Begins a set's delete batch; commit() or destruction ends it.
 */
#include "db/delete_batch.h"

#include "db/recordset.h"

namespace kestrel {

DeleteBatch::DeleteBatch(Recordset& set) : set_(set) {
    set_.beginDeleteBatch();
}

DeleteBatch::~DeleteBatch() {
    if (!done_)
        set_.endDeleteBatch();
}

void DeleteBatch::commit() {
    // Set first, so a throwing commit skips the destructor's endDeleteBatch.
    done_ = true;
    set_.commitDeleteBatch();
}

} // namespace kestrel
