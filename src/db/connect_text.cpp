#include "db/connect_text.h"

#include "db/database_error.h"

#include <QStringList>

namespace kestrel {

/*
** Accepts "" and ";k=v;k=v..." where every non-empty segment has a non-empty key before its
** first '='. Anything else is refused rather than guessed at: a connect text that is not
** understood should fail at Open, not be half used.
*/
ConnectText parseConnectText(const QString& connect) {
    ConnectText result;
    if (connect.isEmpty())
        return result;
    // The text is not echoed: it carries a password.
    const auto invalid = [] { return DatabaseError(QStringLiteral("invalid connect text")); };
    if (!connect.startsWith(QLatin1Char(';')))
        throw invalid();
    const QStringList segments = connect.mid(1).split(QLatin1Char(';'));
    for (const QString& segment : segments) {
        if (segment.trimmed().isEmpty())
            continue;
        const qsizetype equals = segment.indexOf(QLatin1Char('='));
        if (equals <= 0 || segment.left(equals).trimmed().isEmpty())
            throw invalid();
        const QString key = segment.left(equals).trimmed();
        if (key.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0)
            result.password = segment.mid(equals + 1);
    }
    return result;
}

} // namespace kestrel
