#pragma once
// Reading the stored login rows for the two administrator dialogs. A null column reads as the
// empty text; a value without a text form is reported (framework box) and ends the attempt.
#include <QString>

class QWidget;

namespace kestrel {

class Recordset;

enum class LoginMatch { NoRows, Mismatch, Unreadable, AllMatch };

// Contract: set is open over table Login. True only when every row's name and password
// equal the given texts (whole text, case-sensitive).
LoginMatch matchEveryLoginRow(Recordset& set, const QString& name, const QString& password,
                              QWidget* owner);

// Contract: set is open over table Login. Compares the first row's password only.
LoginMatch matchFirstPassword(Recordset& set, const QString& password, QWidget* owner);

} // namespace kestrel
