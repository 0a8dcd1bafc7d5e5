// ODBC diagnostics as the store's errors (odbc_errors.h).
#include "odbc/odbc_errors.h"

#include "db/utf8_text.h"
#include "odbc/ascii_case.h"

#include <sqlite3.h>
#include <string>

namespace kestrel {

namespace {

struct StateMeaning {
    std::u16string_view prefix; // a whole SQLSTATE, or its class ("08")
    int code;
};

// Most specific first: the first entry whose prefix starts the SQLSTATE decides.
constexpr StateMeaning kStates[] = {
    {u"42S02", kMissingSchema}, {u"42S22", kMissingSchema},   {u"IM002", kDriverMissing},
    {u"28000", kWrongPassword}, {u"HYT00", SQLITE_BUSY},      {u"HYT01", SQLITE_BUSY},
    {u"40001", SQLITE_BUSY},    {u"S1T00", SQLITE_BUSY},      {u"23", SQLITE_CONSTRAINT},
    {u"HY001", SQLITE_NOMEM},   {u"HY008", SQLITE_INTERRUPT}, {u"08", SQLITE_CANTOPEN},
};

struct NativeMeaning {
    long native; // the Access driver's native codes are its engine's error numbers, negated
    int code;
};

// The Access driver reports most failures as HY000 and tells them apart by native code.
constexpr NativeMeaning kNatives[] = {
    {-1811, SQLITE_CANTOPEN}, // the file was not found
    {-1032, kFileInUse},      // opened exclusively elsewhere, or no right to create the .ldb
    {-1305, kMissingSchema},  // no such table
    {-1905, kWrongPassword},  // not a valid password
};

struct TextMeaning {
    std::u16string_view words;
    int code;
};

// Drivers that put their meaning only in the text (the SQLite driver says HY000 for all).
constexpr TextMeaning kTexts[] = {
    {u"no such table", kMissingSchema},
    {u"no such column", kMissingSchema},
    {u"database is locked", SQLITE_BUSY},
    {u"not a database", SQLITE_NOTADB},
    {u"malformed", SQLITE_CORRUPT},
    {u"readonly database", SQLITE_READONLY},
    {u"Unrecognized database format", SQLITE_NOTADB},
    {u"not a valid password", kWrongPassword},
};

} // namespace

int storeCodeOfOdbcDiagnostic(std::u16string_view sqlState, long nativeCode,
                              std::u16string_view text) {
    for (const StateMeaning& meaning : kStates) {
        if (sqlState.starts_with(meaning.prefix))
            return meaning.code;
    }
    for (const NativeMeaning& meaning : kNatives) {
        if (meaning.native == nativeCode)
            return meaning.code;
    }
    // Drivers start their sentences with a capital ("Not a valid password.").
    for (const TextMeaning& meaning : kTexts) {
        if (containsIgnoringAsciiCase(text, meaning.words))
            return meaning.code;
    }
    return SQLITE_ERROR;
}

DatabaseError odbcFailure(std::u16string_view sqlState, long nativeCode, std::u16string_view text) {
    std::u16string name = u"SQLSTATE ";
    name += sqlState;
    name += u", ";
    name += fromAscii(std::to_string(nativeCode));
    const int code = storeCodeOfOdbcDiagnostic(sqlState, nativeCode, text);
    std::u16string engineText(text.empty() ? std::u16string_view(u"(no text)") : text);
    return DatabaseError(code, std::move(engineText), name);
}

} // namespace kestrel
