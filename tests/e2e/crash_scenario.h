#pragma once
// The run the crash test kills: what the scanner's software left in USER beforehand, what the
// administrator then does in the window (add two users, delete all, add one more) and every
// table that the program's own steps can leave on the way.
#include "e2e_users.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel::e2e {

// Added before the delete-all, then after it; the n-th enrolment of the run stores the
// simulator's n-th template.
inline const QStringList kAddedBefore{QStringLiteral("新用户甲"), QStringLiteral("新用户乙")};
inline const QString kAddedAfter = QStringLiteral("新用户丙");

struct ReachableTable {
    QString step; // which step left it, e.g. "after adding 新用户甲", "delete-all, 3 rows gone"
    UserTable rows;
};

// Every table the run can leave after a whole number of its row writes: each add writes one
// row, the delete-all removes the rows one by one from the first (a delete-all that removes
// them all at once reaches only its first and last table, which are among these).
inline QList<ReachableTable> reachableTables() {
    QList<ReachableTable> tables;
    UserTable rows = originalUsers();
    tables << ReachableTable{QStringLiteral("before any change"), rows};
    int enrolment = 0;
    for (const QString& name : kAddedBefore) {
        rows << enrolled(name, enrolment++);
        tables << ReachableTable{QStringLiteral("after adding %1").arg(name), rows};
    }
    for (int gone = 1; !rows.isEmpty(); ++gone) {
        rows.removeFirst();
        tables << ReachableTable{QStringLiteral("delete-all, %1 rows gone").arg(gone), rows};
    }
    rows << enrolled(kAddedAfter, enrolment);
    tables << ReachableTable{QStringLiteral("after adding %1").arg(kAddedAfter), rows};
    return tables;
}

} // namespace kestrel::e2e
