// The statements that add or change a row (row_change_sql.h).
#include "db/row_change_sql.h"

#include <cassert>

namespace kestrel {

// Built by appending: GCC 12 warns (-Wrestrict, falsely) about text put before a string.
std::u16string insertRowSql(std::u16string_view quotedTable, const ColumnValues& values,
                            QuoteIdentifier quote) {
    std::u16string sql = u"INSERT INTO ";
    sql += quotedTable;
    if (values.empty())
        return sql + u" DEFAULT VALUES";
    std::u16string marks;
    for (const auto& entry : values) {
        sql += marks.empty() ? u" (" : u",";
        sql += quote(entry.first);
        marks += marks.empty() ? u"?" : u",?";
    }
    sql += u") VALUES (";
    sql += marks;
    sql += u')';
    return sql;
}

std::u16string updateRowSql(std::u16string_view quotedTable, const ColumnValues& values,
                            QuoteIdentifier quote) {
    assert(!values.empty());
    std::u16string sql = u"UPDATE ";
    sql += quotedTable;
    sql += u" SET ";
    bool first = true;
    for (const auto& entry : values) {
        if (!first)
            sql += u',';
        first = false;
        sql += quote(entry.first);
        sql += u"=?";
    }
    sql += u" WHERE rowid=?";
    return sql;
}

} // namespace kestrel
