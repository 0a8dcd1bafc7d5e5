#pragma once
// The database object and the four record sets the program shares for its whole life.
#include "db/database.h"
#include "db/recordset.h"

#include <string_view>

namespace kestrel {

extern Database ScannerDatabase;
extern Recordset LoginRecordset;       // the login dialog's, "Select * from Login"
extern Recordset LoginModifyRecordset; // the change dialog's, "Select * from Login"
extern Recordset UserRecordset;        // "Select * from USER"
extern Recordset SwitchRecordset;      // "Select * from Switch"

inline constexpr std::u16string_view kLoginStatement = u"Select * from Login";
inline constexpr std::u16string_view kUserStatement = u"Select * from USER";
inline constexpr std::u16string_view kSwitchStatement = u"Select * from Switch";
inline constexpr std::u16string_view kConnectText = u";pwd=40731852";

// The columns the program uses; it relies on these names only, never on a key or a type.
inline constexpr std::u16string_view kNameColumn = u"用户名";       // Login and USER
inline constexpr std::u16string_view kPasswordColumn = u"密码";     // Login
inline constexpr std::u16string_view kTemplateColumn = u"指纹信息"; // USER
inline constexpr std::u16string_view kSwitchColumn = u"指纹开关";   // Switch

} // namespace kestrel
