// The contract suite's fixture (contract_fixture.h).
#include "contract_fixture.h"

#include "db/field_text.h"
#include "db/scanner_store.h"

#include <filesystem>
#include <stdexcept>

namespace kestrel::contract {

namespace {

// Each fixture of a run gets a folder of its own, numbered in the order they are made.
int nextFixtureNumber() {
    // The counter is a function-local static, so the first fixture of a run gets 1 and each later
    // one the next number.
    static int made = 0;
    return ++made;
}

} // namespace

ContractFixture::ContractFixture() : engine_(contractEngine()) {
    const std::string number = std::to_string(nextFixtureNumber());
    // For example, engine folder "/tmp", engine name "sqlite" and the third fixture give
    // "/tmp/sqlite-3".
    folder_ = engine_.folder + u"/" + fromUtf8(engine_.name) + u"-" + fromUtf8(number);
    const std::filesystem::path folder{folder_};
    // Removing first clears anything left at the same path by an earlier run before the folder is
    // made anew.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    path_ = folder_ + u"/Halden.MDB";
    engine_.makeFixture(path_);
    // The file is made before the second connection and the database open it, and the opener is
    // set before Open.
    other_ = engine_.connect(path_);
    database_.setStoreOpener(engine_.opener);
    database_.Open(path_, false, false, kConnectText);
}

// Sets are destroyed before the database closes, and the other connection is dropped before its
// file is deleted. The error_code form keeps a failed removal from throwing out of the destructor.
ContractFixture::~ContractFixture() {
    sets_.clear();
    try {
        database_.Close();
    } catch (const DatabaseError&) {
        // The folder goes regardless; a test that cares closed it itself.
    }
    other_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path{folder_}, ignored);
}

void ContractFixture::addUsers(const std::vector<std::u16string>& names) {
    for (const std::u16string& name : names)
        other_->exec(u"INSERT INTO [USER]([用户名], [指纹信息]) VALUES ('" + name + u"', 't-" +
                     name + u"')");
}

// Each set is owned through a unique_ptr, so the returned reference stays valid as the vector
// grows, until reopen() or destruction.
Recordset& ContractFixture::openSet(std::u16string_view statement) {
    sets_.push_back(std::make_unique<Recordset>(database_));
    sets_.back()->Open(Recordset::dbOpenDynaset, statement, 0);
    return *sets_.back();
}

void ContractFixture::reopen() {
    sets_.clear();
    database_.Close();
    database_.Open(path_, false, false, kConnectText);
}

std::vector<std::u16string> ContractFixture::userNames() {
    return other_->rows(u"SELECT [用户名] FROM [USER]");
}

std::vector<std::u16string> scanNames(Recordset& set) {
    std::vector<std::u16string> names;
    // A set that is at both BOF and EOF has no rows and is returned empty without a move.
    // Otherwise the scan moves the set to its first row and leaves it at EOF.
    if (set.IsEOF() && set.IsBOF())
        return names;
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext())
        names.push_back(readFieldText(set, u"用户名"));
    return names;
}

} // namespace kestrel::contract
