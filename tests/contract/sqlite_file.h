#pragma once
// The fixture file of the engines that keep their data in a SQLite file (the SQLite engine,
// and the ODBC engine over the SQLite ODBC driver), and the plain sqlite3 connection that
// changes it behind a record set's back. The Windows build compiles SQLite in, so this serves
// both builds.
#include "contract_engine.h"

#include <memory>
#include <string>
#include <string_view>

namespace kestrel::contract {

// A fresh SQLite file at path with the three tables, no keys, no rows. std::runtime_error when
// the file exists already or cannot be made.
void makeSqliteFixture(const std::u16string& path);

// A second connection to the SQLite file at path that waits for locks as the program does.
std::unique_ptr<FileConnection> connectSqliteFile(const std::u16string& path);

// Makes the SQLite file refuse to delete the USER row named name: a trigger that aborts it.
void refuseSqliteDeleteOf(FileConnection& other, std::u16string_view name);

} // namespace kestrel::contract
