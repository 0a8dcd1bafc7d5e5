#pragma once
// Reading the stored login rows for the two administrator dialogs. A null column reads as the
// empty text; a value without a text form is reported (framework box) and ends the attempt.
#include <string_view>

namespace kestrel {

class CDialog;
class Recordset;

enum class LoginMatch { NoRows, Mismatch, Unreadable, AllMatch };

// Contract: set is open over table Login. True only when every row's name and password
// equal the given texts (whole text, case-sensitive).
LoginMatch matchEveryLoginRow(Recordset& set, std::u16string_view name,
                              std::u16string_view password, const CDialog* owner);

// Contract: set is open over table Login. Compares the first row's password only.
LoginMatch matchFirstPassword(Recordset& set, std::u16string_view password, const CDialog* owner);

} // namespace kestrel
