#pragma once
// A database file as the scanner's software left it, for the Windows tests that run the program's
// windows: a sample database (holding the original users, unless asked otherwise) in a data
// folder of its own, and raw SQLite access to it as the scanner's software has. While it lives
// the program's data-folder lookup names its folder; at its end the program's database is
// closed, the lookup restored and the folder removed, also when a check stopped the test.
#include "db/scanner_store.h"
#include "e2e_scenario.h"

#include <string>
#include <vector>

namespace kestrel_test {

std::string utf8(std::u16string_view text);
std::u16string utf16(std::string_view text);

class ScannerFile {
  public:
    enum class Users { Original, None };
    // tag keeps the folders of one test apart.
    explicit ScannerFile(int tag, Users users = Users::Original);
    ~ScannerFile();
    ScannerFile(const ScannerFile&) = delete;
    ScannerFile& operator=(const ScannerFile&) = delete;

    // What the windows of a test are given.
    kestrel::ScannerStore store;

    const std::wstring& folder() const { return folder_; }
    const std::u16string& path() const { return path_; }

    // Each row of a query on a connection of its own, its columns as text ("null" for null).
    std::vector<std::vector<std::string>> rows(const char* sql) const;
    // Runs sql on a connection of its own, as the scanner's software would.
    void exec(const char* sql) const;

  private:
    std::wstring folder_;
    std::u16string path_;
};

} // namespace kestrel_test
