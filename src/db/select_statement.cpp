#include "db/select_statement.h"

#include "db/database_error.h"

#include <QRegularExpression>

namespace kestrel {

/*
** Matches "select * from <name>" with any spacing and case, the name made of letters, digits
** and '_' (CJK letters included), optionally followed by ';'. Other statements are refused:
** a dynaset needs one table to key by rowid.
*/
QString tableOfSelectAll(const QString& statement) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+(\\w+)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = form.match(statement);
    if (!match.hasMatch())
        throw DatabaseError(QStringLiteral("unsupported record-set statement: %1").arg(statement));
    return match.captured(1);
}

} // namespace kestrel
