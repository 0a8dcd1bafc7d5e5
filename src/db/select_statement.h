#pragma once
// The one statement form a record set runs: "Select * from <table>" (keywords in any case,
// an optional closing ';'). The table name is taken out so that the set can quote it itself.
#include <QString>

namespace kestrel {

// The table of a "Select * from <table>" statement. DatabaseError for any other statement.
QString tableOfSelectAll(const QString& statement);

} // namespace kestrel
