#include "admin/login_rows.h"

#include "db/conversion_error.h"
#include "db/field_text.h"
#include "db/recordset.h"
#include "db/scanner_objects.h"
#include "ui/message_service.h"

#include <QDialog>
#include <optional>

namespace kestrel {

namespace {

// The column's text, or nullopt after the failure has been shown.
std::optional<QString> readOrReport(Recordset& set, const char* column, QWidget* owner) {
    try {
        return readFieldText(set, QString::fromUtf8(column));
    } catch (const ConversionError& error) {
        showFrameworkMessage(owner, error.message());
        return std::nullopt;
    }
}

} // namespace

LoginMatch matchEveryLoginRow(Recordset& set, const QString& name, const QString& password,
                              QWidget* owner) {
    if (set.IsBOF())
        return LoginMatch::NoRows;
    set.MoveFirst();
    while (!set.IsEOF()) {
        for (const auto& [column, expected] :
             {std::pair{kNameColumn, &name}, std::pair{kPasswordColumn, &password}}) {
            const std::optional<QString> stored = readOrReport(set, column, owner);
            if (!stored)
                return LoginMatch::Unreadable;
            if (*stored != *expected)
                return LoginMatch::Mismatch;
        }
        set.MoveNext();
    }
    return LoginMatch::AllMatch;
}

LoginMatch matchFirstPassword(Recordset& set, const QString& password, QWidget* owner) {
    if (set.IsBOF())
        return LoginMatch::NoRows;
    set.MoveFirst();
    const std::optional<QString> stored = readOrReport(set, kPasswordColumn, owner);
    if (!stored)
        return LoginMatch::Unreadable;
    return *stored == password ? LoginMatch::AllMatch : LoginMatch::Mismatch;
}

} // namespace kestrel
