// The common application-data folder lookup: the arguments the shell gets, the text it gives
// back, a failed lookup, and the real lookup under Wine.
#include "windows/common_data_folder.h"

#include <cwchar>
#include <doctest/doctest.h>
#include <string>
#include <vector>

using kestrel::FolderPathLookup;
using kestrel::windowsCommonDataFolder;

TEST_CASE("the lookup asks for the current common application-data folder") {
    struct Case {
        HRESULT result;
        bool found;
    };
    // Only a negative result is a failure; S_FALSE still delivers a path.
    const std::vector<Case> cases = {{S_OK, true},
                                     {S_FALSE, true},
                                     {E_FAIL, false},
                                     {E_INVALIDARG, false},
                                     {static_cast<HRESULT>(0x80070002), false}};
    for (const Case& c : cases) {
        CAPTURE(c.result);
        int calls = 0;
        const FolderPathLookup lookup = [&](HWND owner, int folder, HANDLE token, DWORD flags,
                                            wchar_t* path) {
            ++calls;
            CHECK(owner == nullptr);
            CHECK(folder == 0x23);
            CHECK(token == nullptr);
            CHECK(flags == 0u); // SHGFP_TYPE_CURRENT: where it is now, not its default place
            std::wcscpy(path, L"D:\\Gemeinsame Daten \u6570\u636e");
            return c.result;
        };
        const auto folder = windowsCommonDataFolder(lookup);
        CHECK(calls == 1);
        REQUIRE(folder.has_value() == c.found);
        if (c.found) {
            CHECK(*folder == u"D:\\Gemeinsame Daten \u6570\u636e");
        }
    }
}

TEST_CASE("a path of the buffer's full length comes back whole") {
    const std::wstring longest(MAX_PATH - 1, L'x');
    const FolderPathLookup lookup = [&](HWND, int, HANDLE, DWORD, wchar_t* path) {
        std::wcscpy(path, longest.c_str());
        return S_OK;
    };
    const auto folder = windowsCommonDataFolder(lookup);
    REQUIRE(folder.has_value());
    CHECK(folder->size() == longest.size());
}

TEST_CASE("under Wine the real lookup names an existing folder") {
    const auto folder = windowsCommonDataFolder();
    REQUIRE(folder.has_value());
    REQUIRE_FALSE(folder->empty());
    const std::wstring path(folder->begin(), folder->end());
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    REQUIRE(attributes != INVALID_FILE_ATTRIBUTES);
    CHECK((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    CHECK(path[1] == L':'); // a drive path, such as C:\ProgramData
}
