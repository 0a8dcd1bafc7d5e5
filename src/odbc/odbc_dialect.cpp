// The stand-in driver's differences from the Access driver (odbc_dialect.h).
#include "odbc/odbc_dialect.h"

#include "db/enclosed_text.h"
#include "db/utf8_text.h"
#include "odbc/odbc_statements.h"

#include <string>

namespace kestrel {

namespace {

// A connection-string value, in braces when it holds a character that would end it early or
// be read as syntax (a closing brace inside is then doubled). Plain values stay bare: not
// every driver takes braces off a value.
std::u16string braced(std::u16string_view value) {
    if (value.find_first_of(u";{}[]()=,?*!@") == std::u16string_view::npos && !value.empty() &&
        value.front() != u' ' && value.back() != u' ')
        return std::u16string(value);
    return enclosedText(value, u'{', u'}');
}

} // namespace

std::u16string odbcConnectionText(const OdbcDriver& driver, std::u16string_view path,
                                  const StoreOptions& options) {
    const bool standIn = driver.dialect == OdbcDialect::SqliteStandIn;
    std::u16string text = u"Driver=" + braced(driver.name) + u";";
    text += standIn ? u"Database=" : u"DBQ=";
    text += braced(path) + u";";
    if (!options.password.empty())
        text += u"PWD=" + braced(options.password) + u";";
    text += options.exclusive ? u"Exclusive=1;" : u"Exclusive=0;";
    text += options.readOnly ? u"ReadOnly=1;" : u"ReadOnly=0;";
    if (standIn) {
        text += u"StepAPI=1;"; // step through a result instead of copying it whole
        text += u"NoCreat=1;"; // like the Access driver, never create a missing file
        // Wait for another program's lock, as the Access driver does.
        text += u"Timeout=" + fromAscii(std::to_string(kStoreBusyTimeoutMs)) + u";";
    }
    return text;
}

void prepareOdbcConnection(SQLHDBC connection, OdbcDialect dialect) {
    if (dialect == OdbcDialect::SqliteStandIn)
        runWithValues(connection, u"PRAGMA cache_size=-65536", {}, std::nullopt); // 64 MiB at most
}

std::u16string bracketIdentifier(std::u16string_view name) {
    return enclosedText(name, u'[', u']');
}

} // namespace kestrel
