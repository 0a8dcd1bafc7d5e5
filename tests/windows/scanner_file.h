#pragma once
// A database file as the scanner's software left it, for the Windows end-to-end tests: a sample
// database holding the original users, in a data folder of its own that is removed at the end,
// and raw SQLite access to it as the scanner's software has.
#include "e2e_scenario.h"

#include <string>
#include <vector>

namespace kestrel_test {

std::string utf8(std::u16string_view text);
std::u16string utf16(std::string_view text);

class ScannerFile {
  public:
    // tag keeps the folders of one test apart.
    explicit ScannerFile(int tag);
    ~ScannerFile();
    ScannerFile(const ScannerFile&) = delete;
    ScannerFile& operator=(const ScannerFile&) = delete;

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
