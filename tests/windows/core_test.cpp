// The portable core as the Windows build compiles it: the store on a real file under folders
// with Chinese names, the path limit, the template text and the field text.
#include "db/database_location.h"
#include "db/field_text.h"
#include "db/recordset.h"
#include "db/scanner_access.h"
#include "db/scanner_objects.h"
#include "db/template_text.h"
#include "tools/sample_database.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace kestrel;

namespace {

std::u16string tempFolder(std::u16string_view name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring base(temp);
    std::u16string folder(base.begin(), base.end());
    folder += name;
    folder += u"-";
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    folder.append(pid.begin(), pid.end());
    return folder;
}

// The reports of ScannerAccess, in order.
struct Reports {
    std::vector<std::u16string> texts;
    ScannerAccess access{[this](std::u16string_view text) { texts.emplace_back(text); }};
};

} // namespace

TEST_CASE("a common data folder with Chinese characters in its path opens") {
    const std::u16string folder = tempFolder(u"扫描仪数据");
    std::u16string error;
    REQUIRE(writeSampleDatabase(databasePathIn(folder), &error));
    CHECK(databasePathIn(folder) == folder + u"\\Varn\\Halden\\Halden.MDB");
    setCommonDataFolderLookup([folder] { return std::optional<std::u16string>(folder); });
    Reports reports;
    REQUIRE(reports.access.OpenDatabase() == 1);
    REQUIRE(reports.access.OpenSwitchTable() == 1);
    SwitchRecordset.MoveFirst();
    CHECK(readFieldText(SwitchRecordset, kSwitchColumn) == u"open");
    CHECK(reports.access.CloseSwitchTable() == 1);
    CHECK(reports.access.CloseDatabase() == 1);
    CHECK(reports.texts.empty());
    setCommonDataFolderLookup({});
}

TEST_CASE("a database path over 259 characters is a database that cannot be opened") {
    for (std::size_t length : {236u, 237u}) {
        CAPTURE(length);
        const std::u16string folder = u"C:\\" + std::u16string(length - 3, u'd');
        setCommonDataFolderLookup([folder] { return std::optional<std::u16string>(folder); });
        Reports reports;
        CHECK(databasePathIn(folder).size() == length + 23);
        CHECK(reports.access.OpenDatabase() == 0);
        // 236 fits but names no file; 237 is refused before any open: the same message.
        CHECK(reports.texts == std::vector<std::u16string>{u"数据库连接失败!"});
        CHECK(reports.access.databaseFailed);
        setCommonDataFolderLookup({});
    }
}

TEST_CASE("a failed folder lookup reports nothing and sets no flag") {
    setCommonDataFolderLookup([] { return std::optional<std::u16string>(); });
    Reports reports;
    CHECK(reports.access.OpenDatabase() == 0);
    CHECK(reports.texts.empty());
    CHECK(!reports.access.databaseFailed);
    setCommonDataFolderLookup({});
}

TEST_CASE("template text and field text read the same on Windows") {
    TemplateBytes bytes{};
    const std::uint8_t example[] = {0, 7, 10, 99, 100, 127, 128, 200, 255};
    std::copy(std::begin(example), std::end(example), bytes.begin());
    const std::u16string text = templateColumnText(bytes);
    CHECK(text.size() == 1024u);
    CHECK(text.substr(0, 18) == u"00071099:0<7<8D0I5");
    CHECK(decodeTemplateText(text) == bytes);
    CHECK(fieldText(FieldValue(std::int64_t{-42})) == u"-42");
    CHECK(fieldText(FieldValue(2.5)) == u"2.5");
    CHECK(fieldText(FieldValue()) == u"");
}
