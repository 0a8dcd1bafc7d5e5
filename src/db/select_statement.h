#pragma once
// The one statement form a record set runs: "Select * from <table>" (keywords in any case,
// an optional closing ';'). The table name is taken out so that the set can quote it itself.
#include <string>
#include <string_view>

namespace kestrel {

// The table of a "Select * from <table>" statement. DatabaseError for any other statement.
std::u16string tableOfSelectAll(std::u16string_view statement);

} // namespace kestrel
