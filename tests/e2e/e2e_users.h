#pragma once
// Users as both end-to-end tests see them: a USER row as name and template text, the users the
// scanner's software stored before the window opens, and the row an enrolment of the
// simulated reader stores.
#include "db/template_text.h"
#include "qt_u16.h"
#include "sim/simulated_module.h"

#include <QList>
#include <QString>

namespace kestrel::e2e {

struct UserRow {
    QString name;
    QString templateText;
    bool operator==(const UserRow&) const = default;
};
using UserTable = QList<UserRow>; // in rowid order

// The users the scanner's software stored before the window opens.
inline UserTable originalUsers() {
    UserTable rows;
    for (int i = 1; i <= 5; ++i) {
        rows << UserRow{QStringLiteral("原有用户%1").arg(i),
                        test::qs(templateColumnText(SimulatedModule::templateForSeed(100 + i)))};
    }
    return rows;
}

// The row the n-th enrolment of a run with the simulator's default script stores.
inline UserRow enrolled(const QString& name, int n) {
    return UserRow{name,
                   test::qs(templateColumnText(SimulatedModule(SimScript{}).expectedTemplate(n)))};
}

} // namespace kestrel::e2e
