/*
 * Binds a database read snapshot to this object's lifetime: the constructor begins it, and the
 * destructor finishes it.
 */
#include "db/read_snapshot.h"

#include "db/database.h"

namespace kestrel {

ReadSnapshot::ReadSnapshot(Database& database) : database_(database) {
    database_.beginReadSnapshot();
}

ReadSnapshot::~ReadSnapshot() {
    database_.finishReadSnapshot();
}

} // namespace kestrel
