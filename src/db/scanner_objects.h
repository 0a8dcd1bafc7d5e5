#pragma once
// The database object and the four record sets the program shares for its whole life.
#include "db/database.h"
#include "db/recordset.h"

namespace kestrel {

extern Database ScannerDatabase;
extern Recordset LoginRecordset;       // the login dialog's, "Select * from Login"
extern Recordset LoginModifyRecordset; // the change dialog's, "Select * from Login"
extern Recordset UserRecordset;        // "Select * from USER"
extern Recordset SwitchRecordset;      // "Select * from Switch"

inline constexpr const char* kLoginStatement = "Select * from Login";
inline constexpr const char* kUserStatement = "Select * from USER";
inline constexpr const char* kSwitchStatement = "Select * from Switch";
inline constexpr const char* kConnectText = ";pwd=40731852";

// The columns the program uses; it relies on these names only, never on a key or a type.
inline constexpr const char* kNameColumn = "用户名";       // Login and USER
inline constexpr const char* kPasswordColumn = "密码";     // Login
inline constexpr const char* kTemplateColumn = "指纹信息"; // USER
inline constexpr const char* kSwitchColumn = "指纹开关";   // Switch

} // namespace kestrel
