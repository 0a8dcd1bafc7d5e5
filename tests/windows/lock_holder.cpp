// Stands in for the scanner's software holding a lock on the database, for the whole-program
// test of a locked file under Wine: a Windows process, so that the program meets the lock through
// the same file locks it takes itself.
//
//   kestrel-lock-holder <database file> write|exclusive <ready file> <release file>
//                       <deadline seconds>
//
// Opens the file and takes the lock: "write" (BEGIN IMMEDIATE) lets others read but not write,
// as while the scanner's software writes; "exclusive" (BEGIN EXCLUSIVE) lets no one read either.
// Then it creates the ready file, keeps the lock until the release file exists, ends the
// transaction and exits 0. Past the deadline it gives the lock up all the same and exits 2, so
// that a test that forgot it fails instead of hanging. Bad arguments or any SQLite failure: a
// line on stderr and exit 1.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <windows.h>

namespace {

using Clock = std::chrono::steady_clock;

std::wstring wide(const char* utf8Text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8Text, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Text, -1, out.data(), size);
    return out;
}

bool fileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int failWith(sqlite3* db, const char* what) {
    std::fprintf(stderr, "kestrel-lock-holder: %s: %s\n", what,
                 db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return 1;
}

} // namespace

int narrowMain(int argc, char** argv) {
    const std::string kind = argc == 6 ? argv[2] : "";
    if (kind != "write" && kind != "exclusive") {
        std::fprintf(stderr, "usage: kestrel-lock-holder <database> write|exclusive <ready file> "
                             "<release file> <deadline seconds>\n");
        return 1;
    }
    const char* begin = kind == "write" ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE";
    const std::wstring readyFile = wide(argv[3]);
    const std::wstring releaseFile = wide(argv[4]);
    const auto deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[5]));

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return failWith(db, "open");
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failWith(db, begin);

    const HANDLE ready = CreateFileW(readyFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "kestrel-lock-holder: cannot create the ready file\n");
        sqlite3_close(db);
        return 1;
    }
    CloseHandle(ready);

    bool released = fileExists(releaseFile);
    while (!released && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = fileExists(releaseFile);
    }

    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failWith(db, "COMMIT");
    sqlite3_close(db);
    if (!released) {
        std::fprintf(stderr, "kestrel-lock-holder: not told to release the lock in %s s\n",
                     argv[5]);
        return 2;
    }
    return 0;
}
