// The record-set contract, written once and run against every store engine: each test
// executable links this suite with one engine's description (contract_engine.h). Database and
// Recordset are driven exactly as the program drives them; a second connection changes the
// file behind the set's back and reads what the file holds.
#include "contract_engine.h"
#include "contract_fixture.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/delete_batch.h"
#include "db/field_text.h"
#include "db/read_snapshot.h"
#include "db/recordset.h"
#include "db/scanner_store.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>

using namespace kestrel;
using namespace kestrel::contract;

namespace {

using Rows = std::vector<std::u16string>;

const Rows kFiveUsers{u"a", u"b", u"c", u"d", u"e"};

Rows without(Rows rows, std::size_t index) {
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    return rows;
}

// 1024 different characters of the CJK block, as a template column never holds them.
std::u16string chineseText() {
    std::u16string text;
    for (int i = 0; i < 1024; ++i)
        text += static_cast<char16_t>(0x4E00 + (i * 37) % 0x51A0);
    return text;
}

// Users a, b and c, and a set open over them standing on b after reading its name.
Recordset& standOnSecondOfThree(ContractFixture& fixture) {
    fixture.addUsers({u"a", u"b", u"c"});
    Recordset& set = fixture.openSet(kUserStatement);
    set.MoveFirst();
    set.MoveNext();
    REQUIRE(readFieldText(set, kNameColumn) == u"b");
    return set;
}

// The list fill's loop inside a read snapshot, as the main window runs it.
Rows fillNames(Database& database, Recordset& set) {
    const ReadSnapshot snapshot(database);
    return scanNames(set);
}

// The template column of every row of set, read inside one read snapshot.
Rows fillTemplates(Database& database, Recordset& set) {
    const ReadSnapshot snapshot(database);
    Rows templates;
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext())
        templates.push_back(readFieldText(set, kTemplateColumn));
    return templates;
}

} // namespace

TEST_CASE("Move(n) from the first row stands on row n; past the last row is the end") {
    ContractFixture fixture;
    fixture.addUsers(kFiveUsers);
    Recordset& set = fixture.openSet(kUserStatement);
    CHECK(scanNames(set) == kFiveUsers);
    for (int n = 0; n <= 7; ++n) {
        CAPTURE(n);
        set.MoveFirst();
        set.Move(n);
        if (n < 5) {
            REQUIRE_FALSE(set.IsEOF());
            CHECK(readFieldText(set, kNameColumn) == kFiveUsers[static_cast<std::size_t>(n)]);
        } else {
            CHECK(set.IsEOF());
            CHECK(raisedCode([&] { set.GetFieldValue(kNameColumn); }) == kNoCurrentRow);
            CHECK(raisedCode([&] { set.Move(1); }) == kNoCurrentRow);
        }
    }
    set.MoveFirst();
    set.Move(4);
    set.Move(-3);
    CHECK(readFieldText(set, kNameColumn) == u"b");

    Recordset& empty = fixture.openSet(u"Select * from Switch");
    CHECK(empty.IsBOF());
    CHECK(empty.IsEOF());
    CHECK(raisedCode([&] { empty.MoveFirst(); }) == kNoCurrentRow);
}

TEST_CASE("a deleted row is gone from the file and skipped by every later move") {
    for (std::size_t position = 0; position < kFiveUsers.size(); ++position) {
        CAPTURE(position);
        ContractFixture fixture;
        fixture.addUsers(kFiveUsers);
        Recordset& set = fixture.openSet(kUserStatement);
        set.MoveFirst();
        set.Move(static_cast<std::int32_t>(position));
        set.Delete();
        CHECK(raisedCode([&] { set.GetFieldValue(kNameColumn); }) == kNoCurrentRow);
        const Rows left = without(kFiveUsers, position);
        set.MoveNext();
        if (position + 1 < kFiveUsers.size())
            CHECK(readFieldText(set, kNameColumn) == kFiveUsers[position + 1]);
        else
            CHECK(set.IsEOF());
        CHECK(set.liveRowCount() == 4);
        CHECK(scanNames(set) == left);
        for (std::size_t n = 0; n < left.size(); ++n) {
            set.MoveFirst();
            set.Move(static_cast<std::int32_t>(n));
            CHECK(readFieldText(set, kNameColumn) == left[n]);
        }
        CHECK(fixture.userNames() == left);
    }
}

TEST_CASE("a row added with 1024 Chinese characters comes last and reads back after a reopen") {
    ContractFixture fixture;
    fixture.addUsers({u"a", u"b"});
    const std::u16string text = chineseText();
    {
        Recordset& set = fixture.openSet(kUserStatement);
        set.AddNew();
        set.SetFieldValue(kNameColumn, u"张三");
        set.SetFieldValue(kTemplateColumn, text);
        set.Update();
        CHECK(readFieldText(set, kNameColumn) == u"a"); // the row current before AddNew
        CHECK(scanNames(set) == Rows{u"a", u"b", u"张三"});
        set.MoveFirst();
        set.Move(2);
        CHECK(readFieldText(set, kTemplateColumn) == text);
    }
    fixture.reopen();
    Recordset& set = fixture.openSet(kUserStatement);
    CHECK(scanNames(set) == Rows{u"a", u"b", u"张三"});
    set.MoveFirst();
    set.Move(2);
    const std::u16string stored = readFieldText(set, kTemplateColumn);
    CHECK(stored.size() == 1024u);
    CHECK(stored == text);
    CHECK(fixture.other().rows(u"SELECT [指纹信息] FROM [USER] WHERE [用户名] = '张三'") ==
          Rows{text});
}

TEST_CASE("Edit and Update change the first row and nothing else") {
    ContractFixture fixture;
    fixture.other().exec(u"INSERT INTO [Login]([用户名], [密码]) VALUES ('admin', '123456')");
    fixture.other().exec(u"INSERT INTO [Login]([用户名], [密码]) VALUES ('guest', '000')");
    Recordset& set = fixture.openSet(u"Select * from Login");
    set.MoveFirst();
    set.Edit();
    set.SetFieldValue(u"密码", u"新密码654321");
    set.Update();
    CHECK(readFieldText(set, u"密码") == u"新密码654321");
    CHECK(fixture.other().rows(u"SELECT [用户名], [密码] FROM [Login]") ==
          Rows{u"admin|新密码654321", u"guest|000"});
}

TEST_CASE("the delete-all batch empties the table in one go") {
    ContractFixture fixture;
    fixture.addUsers(kFiveUsers);
    Recordset& set = fixture.openSet(kUserStatement);
    DeleteBatch batch(set);
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext())
        set.Delete();
    batch.commit();
    CHECK(set.liveRowCount() == 0);
    CHECK(fixture.userNames().empty());
}

TEST_CASE("the delete-all batch stopped by a failure keeps the deletes before it") {
    const ContractEngine& engine = contractEngine();
    if (!engine.refuseDeleteOf) {
        MESSAGE("not run on " << engine.name << ": its file cannot be made to refuse a delete");
        return;
    }
    ContractFixture fixture;
    fixture.addUsers(kFiveUsers);
    engine.refuseDeleteOf(fixture.other(), u"c");
    Recordset& set = fixture.openSet(kUserStatement);
    int code = 0;
    std::u16string description;
    try {
        DeleteBatch batch(set);
        for (set.MoveFirst(); !set.IsEOF(); set.MoveNext())
            set.Delete();
        batch.commit();
    } catch (const DatabaseError& error) {
        code = error.code();
        description = error.description();
    }
    CHECK(code != 0);
    CHECK_FALSE(description.empty());
    CHECK(fixture.userNames() == Rows{u"c", u"d", u"e"});
    CHECK(scanNames(set) == Rows{u"c", u"d", u"e"});
}

TEST_CASE("rows another connection deleted after Open are skipped by the moves") {
    ContractFixture fixture;
    fixture.addUsers(kFiveUsers);
    Recordset& set = fixture.openSet(kUserStatement);
    fixture.other().exec(u"DELETE FROM [USER] WHERE [用户名] = 'b' OR [用户名] = 'c'");
    set.MoveFirst();
    CHECK(readFieldText(set, kNameColumn) == u"a");
    set.MoveNext();
    CHECK(readFieldText(set, kNameColumn) == u"d");
    set.MoveFirst();
    set.Move(2);
    CHECK(readFieldText(set, kNameColumn) == u"e");
    CHECK(scanNames(set) == Rows{u"a", u"d", u"e"});

    // The current row itself deleted elsewhere: a read says so.
    set.MoveFirst();
    fixture.other().exec(u"DELETE FROM [USER] WHERE [用户名] = 'a'");
    CHECK(raisedCode([&] { set.GetFieldValue(kNameColumn); }) == kRowDeleted);
    CHECK(fixture.userNames() == Rows{u"d", u"e"});
}

// The row re-check: the ODBC engine changes a row by its position only when the row is still
// the one the set read; the SQLite engine addresses the row by rowid, which another program's
// change leaves as it was, so the change goes to that row as it always has.
TEST_CASE("a positioned change on a row whose read column changed underneath") {
    const bool rechecks = contractEngine().rechecksRows;
    CAPTURE(rechecks);
    for (const bool update : {false, true}) {
        CAPTURE(update);
        ContractFixture fixture;
        Recordset& set = standOnSecondOfThree(fixture);
        fixture.other().exec(u"UPDATE [USER] SET [用户名] = 'B' WHERE [用户名] = 'b'");
        const Rows before = fixture.other().rows(u"SELECT [用户名], [指纹信息] FROM [USER]");
        const int code = raisedCode([&] {
            if (update) {
                set.Edit();
                set.SetFieldValue(kTemplateColumn, u"new");
                set.Update();
            } else {
                set.Delete();
            }
        });
        const Rows after = fixture.other().rows(u"SELECT [用户名], [指纹信息] FROM [USER]");
        if (rechecks) {
            CHECK(code == kRowChanged);
            CHECK(after == before);
        } else {
            CHECK(code == 0);
            CHECK(after ==
                  (update ? Rows{u"a|t-a", u"B|new", u"c|t-c"} : Rows{u"a|t-a", u"c|t-c"}));
        }
    }
}

TEST_CASE("a positioned change on a row changed underneath only where the set did not read") {
    ContractFixture fixture;
    Recordset& set = standOnSecondOfThree(fixture);
    fixture.other().exec(u"UPDATE [USER] SET [指纹信息] = 'elsewhere' WHERE [用户名] = 'b'");
    set.Delete();
    CHECK(fixture.userNames() == Rows{u"a", u"c"});
}

// The reads of a fill inside a read snapshot see every commit another connection made before
// the snapshot began: right after Open, between two fills, and between two snapshots whose
// first read was of another column.
TEST_CASE("a fill in a read snapshot reads what another connection committed before it") {
    ContractFixture fixture;
    fixture.addUsers(kFiveUsers);
    Database& database = fixture.database();
    Recordset& set = fixture.openSet(kUserStatement);
    fixture.other().exec(u"UPDATE [USER] SET [用户名] = 'A' WHERE [用户名] = 'a'");
    CHECK(fillNames(database, set) == Rows{u"A", u"b", u"c", u"d", u"e"});

    fixture.other().exec(u"UPDATE [USER] SET [用户名] = 'B' WHERE [用户名] = 'b'");
    fixture.other().exec(u"DELETE FROM [USER] WHERE [用户名] = 'd'");
    fixture.addUsers({u"f"}); // after Open: not a row of the set
    CHECK(fillNames(database, set) == Rows{u"A", u"B", u"c", u"e"});

    CHECK(fillTemplates(database, set) == Rows{u"t-a", u"t-b", u"t-c", u"t-e"});
    fixture.other().exec(
        u"UPDATE [USER] SET [用户名] = 'C', [指纹信息] = 'T' WHERE [用户名] = 'c'");
    CHECK(fillNames(database, set) == Rows{u"A", u"B", u"C", u"e"});
    CHECK(fillTemplates(database, set) == Rows{u"t-a", u"t-b", u"T", u"t-e"});
}

// The same when the change comes through another record set of the same database.
TEST_CASE("a fill in a read snapshot reads what this database wrote through another set") {
    ContractFixture fixture;
    fixture.addUsers(kFiveUsers);
    Database& database = fixture.database();
    Recordset& listed = fixture.openSet(kUserStatement);
    Recordset& writer = fixture.openSet(kUserStatement);
    CHECK(fillNames(database, listed) == kFiveUsers);

    writer.MoveFirst();
    writer.Move(1);
    writer.Edit();
    writer.SetFieldValue(kNameColumn, u"ours");
    writer.Update();
    CHECK(fillNames(database, listed) == Rows{u"a", u"ours", u"c", u"d", u"e"});

    writer.MoveFirst();
    writer.Move(3);
    writer.Delete();
    CHECK(fillNames(database, listed) == Rows{u"a", u"ours", u"c", u"e"});

    // Both sets opened after the change read it too.
    Recordset& later = fixture.openSet(kUserStatement);
    CHECK(fillNames(database, later) == Rows{u"a", u"ours", u"c", u"e"});
}

// A null name reads as the empty text, in a read snapshot and outside; a name given to it
// later reads as that name.
TEST_CASE("a null name reads as the empty text inside a read snapshot and outside") {
    ContractFixture fixture;
    fixture.addUsers({u"a"});
    fixture.other().exec(u"INSERT INTO [USER]([用户名], [指纹信息]) VALUES (NULL, 't-null')");
    fixture.addUsers({u"c"});
    Database& database = fixture.database();
    Recordset& set = fixture.openSet(kUserStatement);
    CHECK(fillNames(database, set) == Rows{u"a", u"", u"c"});
    CHECK(scanNames(set) == Rows{u"a", u"", u"c"});
    fixture.other().exec(u"UPDATE [USER] SET [用户名] = 'b' WHERE [用户名] IS NULL");
    CHECK(fillNames(database, set) == Rows{u"a", u"b", u"c"});
}
