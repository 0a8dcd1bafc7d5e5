// The portable core as the Windows build compiles it: the store on a real file under folders
// with Chinese names, the path limit, the template text and the field text.
#include "db/database_location.h"
#include "db/field_text.h"
#include "db/recordset.h"
#include "db/scanner_access.h"
#include "db/scanner_store.h"
#include "db/template_text.h"
#include "tools/sample_database.h"

#include <algorithm>
#include <doctest/doctest.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace kestrel;

namespace {

// The prefix that lets the file functions take a path longer than MAX_PATH.
std::wstring longPathForm(std::u16string_view path) {
    return L"\\\\?\\" + std::wstring(path.begin(), path.end());
}

// Removes a folder and everything in it (long paths included); nothing when it is not there.
void removeTree(const std::wstring& longPath) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((longPath + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = longPath + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(longPath.c_str());
}

// A folder name in the temporary folder, of this process; whatever an earlier process of the
// same id left there is removed first (Wine reuses process ids).
std::u16string tempFolder(std::u16string_view name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring base(temp);
    std::u16string folder(base.begin(), base.end());
    folder += name;
    folder += u"-";
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    folder.append(pid.begin(), pid.end());
    removeTree(longPathForm(folder));
    return folder;
}

// A store and its bracket, with the bracket's reports in order.
struct Reports {
    std::vector<std::u16string> texts;
    ScannerStore store;
    ScannerAccess access{store, [this](std::u16string_view text) { texts.emplace_back(text); }};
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
    reports.store.switchSet.MoveFirst();
    CHECK(readFieldText(reports.store.switchSet, kSwitchColumn) == u"open");
    CHECK(reports.access.CloseSwitchTable() == 1);
    CHECK(reports.access.CloseDatabase() == 1);
    CHECK(reports.texts.empty());
    setCommonDataFolderLookup({});
}

namespace {

// A sample database at the database path under a folder of exactly `length` characters, made
// of nested folders below base; the folders and the file are made through the long-path form,
// so the file is there even where the program must refuse its path. Empty on failure.
std::u16string folderWithDatabase(const std::u16string& base, std::size_t length) {
    std::u16string folder = base;
    if (!CreateDirectoryW(longPathForm(folder).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        return {};
    while (folder.size() < length) {
        const std::size_t rest = length - folder.size();
        // "\x" is the shortest step: leave room for one when the rest would not fit one part.
        const std::size_t part = rest - 1 <= 100 ? rest - 1 : std::min<std::size_t>(100, rest - 3);
        folder += u"\\" + std::u16string(part, u'd');
        if (!CreateDirectoryW(longPathForm(folder).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    const std::u16string shortCopy = base + u"\\sample.mdb";
    std::u16string error;
    if (!writeSampleDatabase(shortCopy, &error))
        return {};
    const std::u16string path = databasePathIn(folder);
    const std::u16string halden = path.substr(0, path.rfind(u'\\'));
    const std::u16string varn = halden.substr(0, halden.rfind(u'\\'));
    CreateDirectoryW(longPathForm(varn).c_str(), nullptr);
    CreateDirectoryW(longPathForm(halden).c_str(), nullptr);
    const std::wstring shortWide(shortCopy.begin(), shortCopy.end());
    const bool copied = CopyFileW(shortWide.c_str(), longPathForm(path).c_str(), FALSE);
    DeleteFileW(
        shortWide.c_str()); // the sample maker never overwrites: the next call makes it anew
    return copied ? folder : std::u16string();
}

} // namespace

TEST_CASE("a database path over 259 characters is a database that cannot be opened") {
    // A real database lies under both folders, so only the length of its path decides.
    const std::u16string base = tempFolder(u"长路径");
    for (std::size_t length : {236u, 237u}) {
        CAPTURE(length);
        const std::u16string folder = folderWithDatabase(base, length);
        REQUIRE(folder.size() == length);
        REQUIRE(GetFileAttributesW(longPathForm(databasePathIn(folder)).c_str()) !=
                INVALID_FILE_ATTRIBUTES);
        CHECK(databasePathIn(folder).size() == length + 23);
        setCommonDataFolderLookup([folder] { return std::optional<std::u16string>(folder); });
        Reports reports;
        if (length == 236) {
            CHECK(reports.access.OpenDatabase() == 1);
            CHECK(reports.texts.empty());
            CHECK(!reports.access.databaseFailed);
            CHECK(reports.access.CloseDatabase() == 1);
        } else {
            CHECK(reports.access.OpenDatabase() == 0);
            CHECK(reports.texts == std::vector<std::u16string>{u"数据库连接失败!"});
            CHECK(reports.access.databaseFailed);
            // The store itself opens that file: it is the length rule that refused it.
            CHECK_NOTHROW(
                reports.store.database.Open(databasePathIn(folder), false, false, kConnectText));
            reports.store.database.Close();
        }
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
