// The Windows module-library loader against stand-in DLLs: every argument and result crosses
// intact whichever calling convention the DLL uses, the stack stays where it was over many
// calls, and a missing DLL or function is an open that failed.
#include "beside_this_test.h"
#include "standin_record.h"
#include "windows/windows_module_library.h"

#include <array>
#include <doctest/doctest.h>
#include <functional>
#include <string>
#include <vector>

using kestrel::ModuleLibrary;
using kestrel::WindowsModuleLibrary;

namespace {

constexpr std::uint32_t kAddress = ModuleLibrary::kModuleAddress;

// The stand-ins, built beside the test; SynoAPIEx.dll is a copy of the stdcall one, found
// by the library's default name.
const std::vector<std::u16string> kWorkingLibraries = {
    u"kestrel_standin_stdcall.dll", u"kestrel_standin_cdecl.dll", u"SynoAPIEx.dll"};

// Contract: the stand-in's record accessor; the DLL must be loaded (by the library under test).
const StandInCall& lastCall(const std::u16string& libraryName) {
    const std::wstring name(libraryName.begin(), libraryName.end());
    const HMODULE module = ::GetModuleHandleW(name.c_str());
    REQUIRE(module != nullptr);
    const FARPROC proc = ::GetProcAddress(module, "StandInLastCall");
    const bool exported = proc != nullptr;
    REQUIRE(exported);
    // Through void(*)(), which any function pointer may be cast to and back.
    const auto accessor =
        reinterpret_cast<const StandInCall* (*)()>(reinterpret_cast<void (*)()>(proc));
    return *accessor();
}

void setResult(const std::u16string& libraryName, std::int32_t result) {
    const std::wstring name(libraryName.begin(), libraryName.end());
    const FARPROC proc = ::GetProcAddress(::GetModuleHandleW(name.c_str()), "StandInSetResult");
    const bool exported = proc != nullptr;
    REQUIRE(exported);
    reinterpret_cast<void (*)(std::int32_t)>(reinterpret_cast<void (*)()>(proc))(result);
}

std::uint32_t word(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// One call through the library under test, and the arguments the stand-in must have seen.
struct CallCase {
    const char* function;
    std::function<std::int32_t(WindowsModuleLibrary&)> invoke;
    std::vector<std::uint32_t> expected;
};

struct Outputs {
    std::int32_t deviceHandle = -1;
    std::int32_t unused = 0;
    std::array<std::uint8_t, ModuleLibrary::kTemplateSize> area{};
    std::int32_t length = 0;
};

std::vector<CallCase> callCases(Outputs& out) {
    return {
        {"PSAutoOpen",
         [&out](WindowsModuleLibrary& lib) {
             return lib.PSAutoOpen(&out.deviceHandle, &out.unused, kAddress, 0, 1);
         },
         {word(&out.deviceHandle), word(&out.unused), kAddress, 0, 1}},
        {"PSGetImage",
         [](WindowsModuleLibrary& lib) { return lib.PSGetImage(0x1234, kAddress); },
         {0x1234, kAddress}},
        {"PSGenChar",
         [](WindowsModuleLibrary& lib) { return lib.PSGenChar(-5, kAddress, 2); },
         {0xFFFFFFFBu, kAddress, 2}},
        {"PSRegModule",
         [](WindowsModuleLibrary& lib) { return lib.PSRegModule(77, kAddress); },
         {77, kAddress}},
        {"PSUpChar",
         [&out](WindowsModuleLibrary& lib) {
             return lib.PSUpChar(0x7FFFFFFF, kAddress, 2, out.area.data(), &out.length);
         },
         {0x7FFFFFFF, kAddress, 2, word(out.area.data()), word(&out.length)}},
        {"PSCloseDeviceEx", [](WindowsModuleLibrary& lib) { return lib.PSCloseDeviceEx(9); }, {9}},
    };
}

} // namespace

TEST_CASE("every argument and result crosses intact in either calling convention") {
    for (const std::u16string& name : kWorkingLibraries) {
        CAPTURE(std::string(name.begin(), name.end()));
        Outputs out;
        WindowsModuleLibrary library(name);
        REQUIRE_FALSE(library.isLoaded());
        // The first open loads the DLL; its default result is 0.
        REQUIRE(library.PSAutoOpen(&out.deviceHandle, &out.unused, kAddress, 0, 1) == 0);
        REQUIRE(library.isLoaded());
        CHECK(out.deviceHandle == kStandInDeviceHandle);
        CHECK(out.unused == kStandInUnusedOutput);

        // Results of every kind: success, no finger, negative, large.
        const std::array<std::int32_t, 4> results = {0, ModuleLibrary::kNoFinger, -3, 0x40000001};
        for (const CallCase& call : callCases(out)) {
            for (std::int32_t result : results) {
                CAPTURE(call.function);
                CAPTURE(result);
                setResult(name, result);
                CHECK(call.invoke(library) == result);
                const StandInCall& seen = lastCall(name);
                CHECK(std::string(seen.function) == call.function);
                REQUIRE(seen.argumentCount == call.expected.size());
                for (std::size_t i = 0; i < call.expected.size(); ++i) {
                    CAPTURE(i);
                    CHECK(seen.arguments[i] == call.expected[i]);
                }
            }
        }
        CHECK(out.length == kStandInTemplateLength);
        for (int i = 0; i < kStandInTemplateLength; ++i) {
            REQUIRE(out.area[static_cast<std::size_t>(i)] == StandInTemplateByte(i));
        }
    }
}

TEST_CASE("the stack stays where it was over many calls in either calling convention") {
    for (const std::u16string& name : kWorkingLibraries) {
        CAPTURE(std::string(name.begin(), name.end()));
        Outputs out;
        WindowsModuleLibrary library(name);
        REQUIRE(library.PSAutoOpen(&out.deviceHandle, &out.unused, kAddress, 0, 1) == 0);
        for (const CallCase& call : callCases(out)) {
            CAPTURE(call.function);
            // A call that left its arguments behind, or popped them twice, would move the
            // slots of the next call's arguments; each call here starts from the same depth.
            call.invoke(library);
            const std::uintptr_t firstSlot = lastCall(name).firstArgumentSlot;
            const std::uint32_t callsBefore = lastCall(name).callCount;
            int moved = 0;
            for (int i = 0; i < 2000; ++i) {
                call.invoke(library);
                if (lastCall(name).firstArgumentSlot != firstSlot) {
                    ++moved;
                }
            }
            CHECK(moved == 0);
            CHECK(lastCall(name).callCount == callsBefore + 2000);
        }
    }
}

TEST_CASE("a missing library or function is an open that failed, and nothing else is called") {
    struct Case {
        std::u16string name;
        bool exists; // a DLL of that name is beside the test
    };
    const std::vector<Case> cases = {
        {u"kestrel_no_such_module.dll", false},
        {u"kestrel_standin_partial.dll", true},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name.begin(), c.name.end()));
        const std::wstring wideName(c.name.begin(), c.name.end());
        // The test holds a DLL that exists itself, so that its record of calls outlives the
        // library's failed open.
        const HMODULE held = c.exists ? ::LoadLibraryW(wideName.c_str()) : nullptr;
        REQUIRE((held != nullptr) == c.exists);

        WindowsModuleLibrary library(c.name);
        Outputs out;
        const std::int32_t opened =
            library.PSAutoOpen(&out.deviceHandle, &out.unused, kAddress, 0, 1);
        CHECK(opened != 0);
        CHECK(opened != ModuleLibrary::kNoFinger);
        CHECK_FALSE(library.isLoaded());
        CHECK(out.deviceHandle == -1);

        out.length = 17;
        const std::vector<std::int32_t> results = {
            library.PSGetImage(1, kAddress),
            library.PSGenChar(1, kAddress, 1),
            library.PSRegModule(1, kAddress),
            library.PSUpChar(1, kAddress, 2, out.area.data(), &out.length),
            library.PSCloseDeviceEx(1),
        };
        for (std::int32_t result : results) {
            CHECK(result == WindowsModuleLibrary::kNotLoaded);
        }
        CHECK(out.length == 17);
        CHECK(out.area == decltype(out.area){});

        if (held != nullptr) {
            // Not one of the functions it has was called, PSAutoOpen included.
            CHECK(lastCall(c.name).callCount == 0);
            // The library let go of it: once the test's own hold ends, it is unloaded.
            ::FreeLibrary(held);
        }
        CHECK(::GetModuleHandleW(wideName.c_str()) == nullptr);
    }
}

TEST_CASE("the partial stand-in really loads, so its failure is the missing function") {
    // Guards the test above: without this, a partial DLL that failed to load for another
    // reason would pass it too.
    const HMODULE module = ::LoadLibraryW(L"kestrel_standin_partial.dll");
    REQUIRE(module != nullptr);
    const bool hasGetImage = ::GetProcAddress(module, "PSGetImage") != nullptr;
    const bool hasUpChar = ::GetProcAddress(module, "PSUpChar") != nullptr;
    CHECK(hasGetImage);
    CHECK_FALSE(hasUpChar);
    ::FreeLibrary(module);
}

namespace {

// A folder of its own holding a copy of the stdcall stand-in under plantedName, made the
// current folder and put first on PATH; both are put back at the end.
struct PlantedFolder {
    static constexpr const wchar_t* kPlantedName = L"kestrel_planted_module.dll";
    std::wstring folder;
    std::wstring oldDirectory;
    std::wstring oldPath;

    PlantedFolder() {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        folder =
            std::wstring(temp) + L"kestrel-planted-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring standIn = kestrel_test::besideThisTest(L"kestrel_standin_stdcall.dll");
        REQUIRE(::CopyFileW(standIn.c_str(), planted().c_str(), FALSE));

        oldDirectory.resize(MAX_PATH);
        oldDirectory.resize(::GetCurrentDirectoryW(MAX_PATH, oldDirectory.data()));
        oldPath.resize(32767);
        oldPath.resize(::GetEnvironmentVariableW(L"PATH", oldPath.data(), 32767));
        REQUIRE(::SetCurrentDirectoryW(folder.c_str()));
        ::SetEnvironmentVariableW(L"PATH", (folder + L";" + oldPath).c_str());
    }
    ~PlantedFolder() {
        ::SetCurrentDirectoryW(oldDirectory.c_str());
        ::SetEnvironmentVariableW(L"PATH", oldPath.c_str());
        ::DeleteFileW(planted().c_str());
        ::RemoveDirectoryW(folder.c_str());
    }
    std::wstring planted() const { return folder + L"\\" + kPlantedName; }
};

} // namespace

TEST_CASE("the library is looked for in the program's folder only, never the current one or PATH") {
    PlantedFolder plantedFolder;
    const std::wstring plantedName = PlantedFolder::kPlantedName;
    {
        WindowsModuleLibrary planted(std::u16string(plantedName.begin(), plantedName.end()));
        Outputs out;
        CHECK(planted.PSAutoOpen(&out.deviceHandle, &out.unused, kAddress, 0, 1) ==
              WindowsModuleLibrary::kNotLoaded);
        CHECK_FALSE(planted.isLoaded());
        CHECK(::GetModuleHandleW(plantedName.c_str()) == nullptr);

        // The library beside the program is still found from another current folder.
        WindowsModuleLibrary beside;
        CHECK(beside.PSAutoOpen(&out.deviceHandle, &out.unused, kAddress, 0, 1) == 0);
        CHECK(beside.isLoaded());
    }
    // Guards the check above: the usual search order does find the planted DLL.
    const HMODULE found = ::LoadLibraryW(plantedName.c_str());
    CHECK(found != nullptr);
    if (found != nullptr)
        ::FreeLibrary(found);
}
