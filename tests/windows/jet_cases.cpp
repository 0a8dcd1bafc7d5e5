// What only Windows' own Access driver can show, beside the contract suite: a Jet file opened
// shared while another program holds it, its database password, and the order of its rows
// after deletes and adds (new users must come last, as the program shows them).
#include "contract_fixture.h"

#include "db/database.h"
#include "db/recordset.h"
#include "db/scanner_store.h"
#include "odbc/odbc_store.h"

#include <doctest/doctest.h>

using namespace kestrel;
using namespace kestrel::contract;
using kestrel_test::fileBytes;

namespace {

using Rows = std::vector<std::u16string>;

} // namespace

TEST_CASE("a Jet file opens shared while another connection holds it") {
    ContractFixture fixture; // its second connection holds the file, its database is open
    fixture.addUsers({u"a", u"b"});
    Database second;
    second.setStoreOpener(openStoreWithOdbc);
    second.Open(fixture.path(), false, false, kConnectText);
    Recordset theirs(second);
    theirs.Open(Recordset::dbOpenDynaset, kUserStatement, 0);
    Recordset& ours = fixture.openSet(kUserStatement);
    ours.AddNew();
    ours.SetFieldValue(u"用户名", u"张三");
    ours.Update();
    CHECK(scanNames(theirs) == Rows{u"a", u"b"}); // its keys were taken at its Open
    theirs.Close();
    theirs.Open(Recordset::dbOpenDynaset, kUserStatement, 0);
    CHECK(scanNames(theirs) == Rows{u"a", u"b", u"张三"});
}

TEST_CASE("a wrong or missing database password is refused and the file stays as it was") {
    ContractFixture fixture;
    fixture.addUsers({u"a"});
    fixture.database().Close();
    const std::string before = fileBytes(fixture.path());
    REQUIRE_FALSE(before.empty());
    for (const std::u16string_view connect : {u";pwd=40731853", u";pwd=", u""}) {
        CAPTURE(toUtf8(connect));
        Database database;
        database.setStoreOpener(openStoreWithOdbc);
        CHECK(raisedCode([&] { database.Open(fixture.path(), false, false, connect); }) != 0);
        CHECK_FALSE(database.IsOpen());
    }
    CHECK(fileBytes(fixture.path()) == before);
}

TEST_CASE("after deletes and adds the rows read back in the order the program showed them") {
    ContractFixture fixture;
    fixture.addUsers({u"a", u"b", u"c", u"d", u"e"});
    {
        Recordset& set = fixture.openSet(kUserStatement);
        set.MoveFirst();
        set.Move(1);
        set.Delete();
        set.MoveFirst();
        set.Move(2);
        set.Delete(); // d
        for (const char16_t* name : {u"f", u"g"}) {
            set.AddNew();
            set.SetFieldValue(u"用户名", name);
            set.Update();
        }
        CHECK(scanNames(set) == Rows{u"a", u"c", u"e", u"f", u"g"});
    }
    fixture.reopen();
    CHECK(scanNames(fixture.openSet(kUserStatement)) == Rows{u"a", u"c", u"e", u"f", u"g"});
    CHECK(fixture.userNames() == Rows{u"a", u"c", u"e", u"f", u"g"});
}
