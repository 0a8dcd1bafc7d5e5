#pragma once
// The run the Windows crash test kills, as its child and its parent both see it: the users the
// scanner's software stored beforehand, what the administrator then does in the window (add
// two users, delete all, add one more), and every table the run's own steps can leave.
#include "db/template_text.h"
#include "sim/simulated_module.h"

#include <string>
#include <vector>

namespace kestrel_test {

struct UserRow {
    std::u16string name;
    std::u16string templateText;
    bool operator==(const UserRow&) const = default;
};
using UserTable = std::vector<UserRow>; // in rowid order

inline UserTable originalUsers() {
    UserTable rows;
    for (int i = 1; i <= 5; ++i) {
        rows.push_back(
            {u"原有用户" + std::u16string(1, static_cast<char16_t>(u'0' + i)),
             kestrel::templateColumnText(kestrel::SimulatedModule::templateForSeed(100 + i))});
    }
    return rows;
}

// The row the n-th enrolment of a run with the simulator's default script stores.
inline UserRow enrolled(const std::u16string& name, int n) {
    return {name, kestrel::templateColumnText(
                      kestrel::SimulatedModule(kestrel::SimScript{}).expectedTemplate(n))};
}

inline const std::vector<std::u16string> kAddedBefore{u"新用户甲", u"新用户乙"};
inline const std::u16string kAddedAfter = u"新用户丙";

struct ReachableTable {
    std::string step;
    UserTable rows;
};

// Every table the run can leave after a whole number of its row writes: each add writes one
// row, the delete-all removes the rows one by one from the first.
inline std::vector<ReachableTable> reachableTables() {
    std::vector<ReachableTable> tables;
    UserTable rows = originalUsers();
    tables.push_back({"before any change", rows});
    int enrolment = 0;
    for (const std::u16string& name : kAddedBefore) {
        rows.push_back(enrolled(name, enrolment++));
        tables.push_back({"after adding user " + std::to_string(enrolment), rows});
    }
    for (int gone = 1; !rows.empty(); ++gone) {
        rows.erase(rows.begin());
        tables.push_back({"delete-all, " + std::to_string(gone) + " rows gone", rows});
    }
    rows.push_back(enrolled(kAddedAfter, enrolment));
    tables.push_back({"after adding the last user", rows});
    return tables;
}

} // namespace kestrel_test
