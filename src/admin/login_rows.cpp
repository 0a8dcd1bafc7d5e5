// Reading the stored login rows for the two administrator dialogs (login_rows.h).
#include "admin/login_rows.h"

#include "db/conversion_error.h"
#include "db/field_text.h"
#include "db/recordset.h"
#include "db/scanner_store.h"
#include "ui/message_service.h"

#include <optional>
#include <string>

namespace kestrel {

namespace {

// The column's text, or nullopt after the failure has been shown.
std::optional<std::u16string> readOrReport(Recordset& set, std::u16string_view column,
                                           const CDialog* owner) {
    // readFieldText can throw ConversionError for a value with no text form; catching it here
    // shows the message once, in a framework box owned by the dialog, and nullopt tells the caller
    // to end the attempt.
    try {
        return readFieldText(set, column);
    } catch (const ConversionError& error) {
        showFrameworkMessage(owner, error.message());
        return std::nullopt;
    }
}

} // namespace

LoginMatch matchEveryLoginRow(Recordset& set, std::u16string_view name,
                              std::u16string_view password, const CDialog* owner) {
    // On an open set, IsBOF before any move means the table has no rows.
    if (set.IsBOF())
        return LoginMatch::NoRows;
    // The cursor goes back to the first row, so each attempt reads from the start.
    set.MoveFirst();
    while (!set.IsEOF()) {
        // The name is checked before the password in each row. The first unreadable or unequal
        // field ends the scan, so later rows are never read. For example, with two rows where the
        // second row's password differs, the result is Mismatch.
        for (const auto& [column, expected] :
             {std::pair{kNameColumn, &name}, std::pair{kPasswordColumn, &password}}) {
            const std::optional<std::u16string> stored = readOrReport(set, column, owner);
            if (!stored)
                return LoginMatch::Unreadable;
            if (*stored != *expected)
                return LoginMatch::Mismatch;
        }
        set.MoveNext();
    }
    return LoginMatch::AllMatch;
}

LoginMatch matchFirstPassword(Recordset& set, std::u16string_view password, const CDialog* owner) {
    if (set.IsBOF())
        return LoginMatch::NoRows;
    set.MoveFirst();
    // Only the first row is read; any other rows are never compared.
    const std::optional<std::u16string> stored = readOrReport(set, kPasswordColumn, owner);
    if (!stored)
        return LoginMatch::Unreadable;
    return *stored == password ? LoginMatch::AllMatch : LoginMatch::Mismatch;
}

} // namespace kestrel
