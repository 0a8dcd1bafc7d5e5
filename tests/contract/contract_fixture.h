#pragma once
// A fresh fixture file of the run's engine for one test of the contract suite: the database
// opened on it through the engine's opener, record sets on it, and the second connection.
// The file and its folder go when the fixture does.
#include "contract_engine.h"
#include "doctest_u16.h"
#include "store_test_helpers.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/recordset.h"
#include "db/utf8_text.h"

#include <doctest/doctest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::contract {

class ContractFixture {
  public:
    // Makes the file in a folder of its own under the engine's folder and opens it.
    ContractFixture();
    ~ContractFixture();
    ContractFixture(const ContractFixture&) = delete;
    ContractFixture& operator=(const ContractFixture&) = delete;

    const ContractEngine& engine() const { return engine_; }
    const std::u16string& path() const { return path_; }
    Database& database() { return database_; }
    FileConnection& other() { return *other_; }

    // USER rows through the other connection, each with the template "t-<name>".
    void addUsers(const std::vector<std::u16string>& names);
    // A record set open on statement; it lives as long as the fixture or the next reopen().
    Recordset& openSet(std::u16string_view statement);
    // Closes the database (and every set) and opens the file again.
    void reopen();
    // The names in USER, in the file's order, through the other connection.
    std::vector<std::u16string> userNames();

  private:
    const ContractEngine& engine_;
    std::u16string folder_;
    std::u16string path_;
    std::unique_ptr<FileConnection> other_;
    Database database_;
    std::vector<std::unique_ptr<Recordset>> sets_; // destroyed before the database
};

// The names (用户名) of every row of set from the first.
std::vector<std::u16string> scanNames(Recordset& set);

using kestrel_test::raisedCode;

} // namespace kestrel::contract
