#pragma once
// A scanner database of its own for one test, on every platform: a temporary folder that the
// program's data-folder lookup names while the object lives, the sample database at the
// program's path under it, the program's store over it, and a second connection through which
// the test plays "the scanner's software". At its end the store is closed, the lookup
// restored and the folder removed.
#include "db/field_value.h"
#include "db/scanner_store.h"
#include "db/sqlite_handles.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace kestrel::test {

using Row = std::vector<FieldValue>;

class ScannerFolder {
  public:
    // How the program finds the folder: named in a lookup of the test's own in front of the
    // platform's, or left to the platform's lookup (a test that points it there itself).
    enum class Lookup { Named, Platform };

    // Makes the folder and writes the sample database there. std::runtime_error when any of
    // that fails.
    explicit ScannerFolder(Lookup lookup = Lookup::Named);
    ~ScannerFolder();
    ScannerFolder(const ScannerFolder&) = delete;
    ScannerFolder& operator=(const ScannerFolder&) = delete;

    // What the windows of a test are given.
    ScannerStore store;

    // The database file and the folder that stands for the common data folder.
    const std::u16string& path() const { return path_; }
    const std::u16string& folder() const { return folder_; }

    // Runs one statement through the second connection with binds as its parameters.
    // std::runtime_error carrying the engine text on failure.
    void exec(std::string_view sql, const Row& binds = {}) const;
    // The rows of a query through the second connection.
    std::vector<Row> rows(std::string_view sql, const Row& binds = {}) const;
    // The second connection, for tests that hold its locks themselves.
    sqlite3* otherConnection() const { return other_.get(); }

    // Moves the database file away (true) or back (false), so that an open attempt fails
    // and shows "数据库连接失败!"; the second connection is closed while the file is away.
    // False when the file could not be moved.
    bool hideDatabase(bool hidden);

  private:
    void openOther();

    Lookup lookup_;

    std::filesystem::path root_;
    std::u16string folder_;
    std::u16string path_;
    ConnectionPtr other_;
};

} // namespace kestrel::test
