// Crash safety under Wine: the real Win32 main window adds two users, deletes all and adds one
// more in a child process on a real database file, and the child is killed (TerminateProcess)
// at points of that work chosen from every point its SQLite work passes (inside the row writes,
// inside and between the deletes, inside connection closes). After every kill the file opens
// again in the program's own store, passes the engine's integrity check, holds no user without
// a whole well-formed template, and holds one of the tables the run's own steps pass through.
#include "beside_this_test.h"
#include "child_process.h"
#include "db/database.h"
#include "db/database_error.h"
#include "db/field_text.h"
#include "db/recordset.h"
#include "db/scanner_store.h"
#include "e2e_scenario.h"
#include "scanner_file.h"

#include <algorithm>
#include <doctest/doctest.h>
#include <map>
#include <string>
#include <vector>
#include <windows.h>

using namespace kestrel;
using namespace kestrel_test;

namespace {

constexpr int kKills = 16;
// The program the test starts and kills, built beside it.
constexpr const wchar_t* kChild = L"kestrel-crash-child.exe";

struct PlannedPoint {
    int number = 0;
    std::string kind;
    std::string where;
};

PlannedPoint parsePoint(const std::string& text) {
    PlannedPoint point;
    const std::size_t tab1 = text.find('\t');
    const std::size_t tab2 = text.find('\t', tab1 + 1);
    point.number = std::atoi(text.substr(0, tab1).c_str());
    point.kind = text.substr(tab1 + 1, tab2 - tab1 - 1);
    point.where = text.substr(tab2 + 1);
    return point;
}

// evenly spaced picks of count items out of from (all of them when there are fewer)
std::vector<int> spread(const std::vector<int>& from, std::size_t count) {
    if (from.size() <= count)
        return from;
    std::vector<int> picked;
    for (std::size_t i = 0; i < count; ++i)
        picked.push_back(from[count == 1 ? 0 : i * (from.size() - 1) / (count - 1)]);
    return picked;
}

// A share of the kills for each kind of point, each spread over the whole run.
std::vector<int> choosePoints(const std::vector<PlannedPoint>& plan) {
    const std::vector<std::pair<std::string, std::size_t>> shares{
        {"update", 4}, {"delete", 4}, {"between-deletes", 3},
        {"close", 3},  {"read", 1},   {"other", 1}};
    std::vector<int> chosen;
    for (const auto& [kind, share] : shares) {
        std::vector<int> ofKind;
        for (const PlannedPoint& point : plan) {
            if (point.kind == kind)
                ofKind.push_back(point.number);
        }
        for (int number : spread(ofKind, share))
            chosen.push_back(number);
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// The table as the program's own store reads it, through a record set of its own.
UserTable usersThroughStore(const std::u16string& path) {
    Database database;
    database.Open(path, false, false, kConnectText);
    UserTable table;
    {
        Recordset users(database);
        users.Open(Recordset::dbOpenDynaset, kUserStatement, 0);
        if (!users.IsBOF()) {
            for (users.MoveFirst(); !users.IsEOF(); users.MoveNext())
                table.push_back(
                    {readFieldText(users, kNameColumn), readFieldText(users, kTemplateColumn)});
        }
        users.Close();
    }
    database.Close();
    return table;
}

// Every check after a kill; returns the step whose table the file holds, empty for none.
std::string checkAfterKill(const ScannerFile& folder) {
    UserTable throughStore;
    try {
        throughStore = usersThroughStore(folder.path());
    } catch (const DatabaseError& error) {
        FAIL_CHECK("the store cannot read the file: " << utf8(error.description()));
    }
    CHECK(folder.rows("PRAGMA integrity_check") == std::vector<std::vector<std::string>>{{"ok"}});
    UserTable stored;
    for (const auto& row : folder.rows("SELECT typeof(用户名), typeof(指纹信息), 用户名, 指纹信息 "
                                       "FROM USER ORDER BY rowid")) {
        CHECK(row[0] == "text");
        CHECK(row[1] == "text");
        const UserRow user{utf16(row[2]), utf16(row[3])};
        CHECK(!user.name.empty());
        CHECK(user.templateText.size() == static_cast<std::size_t>(kTemplateTextLength));
        CHECK(decodeTemplateText(user.templateText).has_value());
        stored.push_back(user);
    }
    CHECK(throughStore == stored);
    for (const ReachableTable& table : reachableTables()) {
        if (table.rows == stored)
            return table.step;
    }
    return {};
}

} // namespace

TEST_CASE("the program killed at points of add and delete-all leaves a whole, consistent file") {
    // The whole run once, unkilled: its points, its boxes and its end.
    std::vector<PlannedPoint> plan;
    {
        ScannerFile folder;
        ChildProcess child(besideThisTest(kChild), {folder.folder(), L"0"});
        REQUIRE(child.ok());
        std::vector<std::string> boxes;
        bool done = false;
        std::string line;
        while (child.readLine(line)) {
            CHECK(line.rfind("PROBLEM", 0) != 0);
            if (line.rfind("POINT ", 0) == 0)
                plan.push_back(parsePoint(line.substr(6)));
            else if (line.rfind("BOX ", 0) == 0)
                boxes.push_back(line.substr(4));
            else if (line == "DONE ")
                done = true;
        }
        CHECK(child.wait() == 0);
        CHECK(done);
        CHECK(boxes ==
              std::vector<std::string>{"删除用户|您确定要删除所有用户吗？", "提示|无注册用户！"});
        CHECK(checkAfterKill(folder) == reachableTables().back().step);
    }
    std::map<std::string, int> planned;
    for (const PlannedPoint& point : plan)
        ++planned[point.kind];
    for (const char* kind : {"update", "delete", "between-deletes", "close"}) {
        CAPTURE(kind);
        CHECK(planned[kind] > 0);
    }

    const std::vector<int> chosen = choosePoints(plan);
    CHECK(chosen.size() == static_cast<std::size_t>(kKills));
    std::map<std::string, int> reachedSteps;
    for (int number : chosen) {
        REQUIRE(number >= 1);
        REQUIRE(static_cast<std::size_t>(number) <= plan.size());
        const PlannedPoint& target = plan[static_cast<std::size_t>(number) - 1];
        CAPTURE(target.number);
        CAPTURE(target.where);
        ScannerFile folder;
        ChildProcess child(besideThisTest(kChild),
                           {folder.folder(), std::to_wstring(target.number)});
        REQUIRE(child.ok());
        std::string line;
        std::string stop;
        while (stop.empty() && child.readLine(line)) {
            if (line.rfind("STOP ", 0) == 0)
                stop = line.substr(5);
        }
        REQUIRE(!stop.empty());
        // The child stands exactly where the unkilled run passed this point.
        const PlannedPoint stopped = parsePoint(stop);
        CHECK(stopped.number == target.number);
        CHECK(stopped.where == target.where);
        child.kill();

        const std::string reached = checkAfterKill(folder);
        CHECK_MESSAGE(!reached.empty(), "no step of the run leaves this table");
        ++reachedSteps[reached];
        MESSAGE("kill at point " << target.number << "/" << plan.size() << " [" << target.kind
                                 << "] -> " << reached);
    }
    // The kills found the file on both sides of the changes.
    CHECK(reachedSteps.size() >= 3);
}
