// The sample database (sample_database.h).
#include "tools/sample_database.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/recordset.h"
#include "db/scanner_store.h"
#include "db/sqlite_handles.h"
#include "db/sqlite_values.h"
#include "db/template_text.h"
#include "db/transaction_guard.h"
#include "db/utf8_text.h"

#include <filesystem>
#include <initializer_list>
#include <sqlite3.h>
#include <system_error>

namespace kestrel {

namespace {

namespace fs = std::filesystem;

// Non-ASCII column names are quoted as identifiers. All three statements go to executeSql as one
// string.
const char* const kSchema = "CREATE TABLE Login(\"用户名\" TEXT, \"密码\" TEXT);"
                            "CREATE TABLE USER(\"用户名\" TEXT, \"指纹信息\" TEXT);"
                            "CREATE TABLE Switch(\"指纹开关\" TEXT);";

// Runs one INSERT with its values bound as text. DatabaseError with the engine text.
void insertRow(sqlite3* db, std::u16string_view sql,
               std::initializer_list<std::u16string_view> values) {
    // Placeholders are numbered from 1 and bound in the order of values. The first failing bind or
    // step throws with the engine's text.
    StatementPtr insert = prepareStatement(db, sql);
    int index = 1;
    for (std::u16string_view value : values) {
        if (bindText(insert.get(), index++, value) != SQLITE_OK)
            throwEngineError(db);
    }
    // An INSERT yields no rows, so anything other than SQLITE_DONE is an error.
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
        throwEngineError(db);
}

// Creates the file and fills it in one transaction. DatabaseError with the engine text; the
// caller removes the file then.
void createAndFill(std::u16string_view path) {
    // sqlite3_open_v2 usually returns a handle even on failure. Wrapping it before checking rc
    // releases that handle and still lets throwEngineError read its message.
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(toUtf8(path).c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    ConnectionPtr db(raw);
    if (rc != SQLITE_OK)
        throwEngineError(raw);
    // Commit happens only after the schema and both inserts; a throw before it leaves the open
    // transaction to the guard.
    TransactionGuard transaction(db.get());
    executeSql(db.get(), kSchema);
    insertRow(db.get(), u"INSERT INTO Login(\"用户名\", \"密码\") VALUES (?, ?)",
              {kSampleUserName, kSamplePassword});
    insertRow(db.get(), u"INSERT INTO Switch(\"指纹开关\") VALUES (?)", {u"open"});
    transaction.commit();
    // The explicit close surfaces close errors. The release afterwards keeps ConnectionPtr from
    // closing the connection a second time.
    if (sqlite3_close(db.get()) != SQLITE_OK)
        throwEngineError(db.get());
    (void)db.release();
}

void setError(std::u16string* error, std::u16string text) {
    if (error != nullptr)
        *error = std::move(text);
}

} // namespace

// Refuses an existing path (a dangling link too), makes the parent folders, then writes the
// database. Any failure after the file came into being removes it again.
bool writeSampleDatabase(std::u16string_view path, std::u16string* error) {
    if (path.empty()) {
        setError(error, u"no path given");
        return false;
    }
    // Making the path absolute gives a bare name a real parent, so "sample.db" becomes <current
    // folder>/sample.db and create_directories gets a non-empty path.
    const fs::path target = fs::absolute(fs::path(std::u16string(path)));
    std::error_code ignored;
    // symlink_status does not follow links, so a link to nothing still counts as existing.
    if (fs::symlink_status(target, ignored).type() != fs::file_type::not_found) {
        setError(error, std::u16string(path) + u" already exists; it is not overwritten");
        return false;
    }
    std::error_code made;
    fs::create_directories(target.parent_path(), made);
    // is_directory is also checked so that a non-folder already at the parent path is rejected.
    if (made || !fs::is_directory(target.parent_path(), ignored)) {
        setError(error, u"cannot create the folder " + target.parent_path().u16string());
        return false;
    }
    try {
        createAndFill(path);
        return true;
    } catch (const DatabaseError& failure) {
        fs::remove(target, ignored);
        // SQLite names its rollback journal after the database with "-journal" appended.
        fs::remove(fs::path(target).concat("-journal"), ignored);
        setError(error, u"cannot write " + std::u16string(path) + u": " + failure.engineText());
        return false;
    }
}

// Opens the database through the program's own Database and Recordset. Each name gets a row whose
// template text is kTemplateTextLength '0' characters, and Update runs before the next AddNew.
void addSampleUsers(std::u16string_view path, std::initializer_list<std::u16string_view> names) {
    Database db;
    db.Open(path, false, false, kConnectText);
    Recordset users(db);
    users.Open(Recordset::dbOpenDynaset, kUserStatement, 0);
    for (std::u16string_view name : names) {
        users.AddNew();
        users.SetFieldValue(kNameColumn, name);
        users.SetFieldValue(kTemplateColumn, std::u16string(kTemplateTextLength, u'0'));
        users.Update();
    }
    db.Close();
}

} // namespace kestrel
