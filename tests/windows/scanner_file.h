#pragma once
// A database file as the scanner's software left it, for the Windows tests that run the program's
// windows: the portable scanner folder (scanner_folder.h: a sample database in a data folder of
// its own that the program's lookup names, and the store the windows are given), holding the
// original users unless asked otherwise, with its rows read as text as the scanner's software
// reads them. At its end the store is closed, the lookup restored and the folder removed, also
// when a check stopped the test.
#include "e2e_scenario.h"
#include "scanner_folder.h"

#include <string>
#include <vector>

namespace kestrel_test {

std::string utf8(std::u16string_view text);
std::u16string utf16(std::string_view text);

class ScannerFile {
  public:
    enum class Users { Original, None };
    explicit ScannerFile(Users users = Users::Original);
    ScannerFile(const ScannerFile&) = delete;
    ScannerFile& operator=(const ScannerFile&) = delete;

    // What the windows of a test are given.
    kestrel::ScannerStore& store() { return folder_.store; }

    std::wstring folder() const { return {folder_.folder().begin(), folder_.folder().end()}; }
    const std::u16string& path() const { return folder_.path(); }

    // Each row of a query, its columns as text ("null" for null).
    std::vector<std::vector<std::string>> rows(const char* sql) const;
    // Runs sql as the scanner's software would.
    void exec(const char* sql) const { folder_.exec(sql); }

  private:
    kestrel::test::ScannerFolder folder_;
};

} // namespace kestrel_test
