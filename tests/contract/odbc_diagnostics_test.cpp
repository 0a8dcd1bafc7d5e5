// What the administrator is told for a driver's diagnostic: the Access driver's (mostly HY000,
// told apart by native code), the SQLite ODBC driver's (HY000, told apart by its text only), and
// SQLSTATEs that speak for themselves. Only the stand-in's diagnostics can be provoked here; the
// Access driver's are written as that driver reports them.
#include "db/database_error.h"
#include "db/error_descriptions.h"
#include "odbc/odbc_errors.h"

#include <doctest/doctest.h>

#include <sqlite3.h>
#include <string>

namespace kestrel {
namespace {

struct Diagnostic {
    const char* name;
    std::u16string_view state;
    long native;
    std::u16string_view text;
    int code;
};

const Diagnostic kDiagnostics[] = {
    // The Access driver.
    {"Jet: file opened exclusively elsewhere", u"HY000", -1032,
     u"[Access Driver] The database has been placed in a state by user 'Admin' that prevents "
     u"it from being opened or locked.",
     kFileInUse},
    {"Jet: wrong password", u"HY000", -1905, u"[Access Driver] Not a valid password.",
     kWrongPassword},
    {"Jet: file not found", u"HY000", -1811, u"[Access Driver] Could not find file 'D.MDB'.",
     SQLITE_CANTOPEN},
    {"Jet: no USER table", u"42S02", -1305, u"[Access Driver] Could not find table 'USER'.",
     kMissingSchema},
    {"Jet: a table missing reported as HY000", u"HY000", -1305, u"Could not find 'USER'.",
     kMissingSchema},
    // The SQLite ODBC driver: HY000 and its text.
    {"stand-in: no such table", u"HY000", 1, u"no such table: USER", kMissingSchema},
    {"stand-in: locked", u"HY000", 5, u"database is locked", SQLITE_BUSY},
    {"stand-in: not a database", u"HY000", 26, u"file is not a database", SQLITE_NOTADB},
    {"stand-in: read-only", u"HY000", 8, u"attempt to write a readonly database", SQLITE_READONLY},
    // A driver that words its text with capitals, without a native code.
    {"a password refused, said in the text only", u"HY000", 0, u"Not a valid password.",
     kWrongPassword},
    {"a format refused, said in the text only", u"HY000", 0,
     u"UNRECOGNIZED DATABASE FORMAT 'D.MDB'.", SQLITE_NOTADB},
    // SQLSTATEs that decide alone, whatever the native code.
    {"no driver", u"IM002", 0, u"Data source name not found", kDriverMissing},
    {"login refused", u"28000", -1905, u"", kWrongPassword},
    {"timeout", u"HYT00", 0, u"Timeout expired", SQLITE_BUSY},
    {"a connection class failure", u"08001", 0, u"Unable to connect", SQLITE_CANTOPEN},
    {"a constraint", u"23000", 0, u"duplicate", SQLITE_CONSTRAINT},
    // Nothing known: the general sentence.
    {"unknown", u"HY000", -9999, u"Something else.", SQLITE_ERROR},
};

TEST_CASE("a driver's diagnostic becomes the store code whose sentence fits") {
    for (const Diagnostic& diagnostic : kDiagnostics) {
        INFO(std::string(diagnostic.name));
        CHECK(storeCodeOfOdbcDiagnostic(diagnostic.state, diagnostic.native, diagnostic.text) ==
              diagnostic.code);
    }
}

TEST_CASE("the description: the code's Chinese sentence, then the SQLSTATE, native code and text") {
    const DatabaseError error =
        odbcFailure(u"HY000", -1905, u"[Access Driver] Not a valid password.");
    CHECK(error.code() == kWrongPassword);
    CHECK(error.engineText() == u"[Access Driver] Not a valid password.");
    CHECK(error.description() == std::u16string(storeFailureSentence(kWrongPassword, u"x")) +
                                     u"(SQLSTATE HY000, -1905: [Access Driver] Not a valid "
                                     u"password.)");

    // A diagnostic without text still names the driver's codes after the sentence.
    const DatabaseError silent = odbcFailure(u"HYT00", 0, u"");
    CHECK(silent.code() == SQLITE_BUSY);
    CHECK(silent.description() == std::u16string(storeFailureSentence(SQLITE_BUSY, u"x")) +
                                      u"(SQLSTATE HYT00, 0: (no text))");
}

} // namespace
} // namespace kestrel
