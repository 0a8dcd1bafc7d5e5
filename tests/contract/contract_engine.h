#pragma once
// One store engine as the record-set contract suite drives it. The suite
// (record_set_contract.cpp) is written once; each test executable links it with one engine's
// description, which says how to open files with the engine, how to make a fresh fixture file
// and how to reach that file behind the set's back.
#include "db/store_engine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::contract {

// A second connection to the fixture file, playing the scanner's software: it changes rows
// while a record set is open and reads what the file holds. Statements quote every name
// ([USER], [用户名]), which every engine of the suite accepts. Failures throw
// std::runtime_error with the engine's text.
class FileConnection {
  public:
    virtual ~FileConnection() = default;
    virtual void exec(std::u16string_view sql) = 0;
    // The rows of a query, each row's columns joined by '|'; a null reads as "<null>". The
    // order is the file's own (the suite's queries ask for it where it matters).
    virtual std::vector<std::u16string> rows(std::u16string_view sql) = 0;
};

struct ContractEngine {
    std::string name;
    // How Database opens files in this run.
    StoreOpener opener;
    // Makes a fresh file at path with the three tables Login(用户名, 密码),
    // USER(用户名, 指纹信息) and Switch(指纹开关), without keys and without rows.
    std::function<void(const std::u16string& path)> makeFixture;
    std::function<std::unique_ptr<FileConnection>(const std::u16string& path)> connect;
    // Folder for the fixture files; as the engine's driver sees it (a Unix path under Wine,
    // where connection strings reach the host's driver untranslated).
    std::u16string folder;
    // Whether a positioned Delete or Update first checks that the row is still the one the set
    // read (the ODBC engine); the SQLite engine keys by rowid and changes the row regardless.
    bool rechecksRows = false;
    // Makes the file refuse to delete the USER row named name (empty: the engine's file cannot
    // be made to, and the suite says so instead of testing the failing batch).
    std::function<void(FileConnection& other, std::u16string_view name)> refuseDeleteOf;
};

// The engine of this test executable, defined once per executable.
const ContractEngine& contractEngine();

} // namespace kestrel::contract
