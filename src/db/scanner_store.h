#pragma once
// The scanner's database and the four record sets over it: one object, made by the program's
// start-up and handed to each window, so that every window reads and writes through the same
// connection and the same dynasets.
#include "db/database.h"
#include "db/recordset.h"

#include <string_view>

namespace kestrel {

inline constexpr std::u16string_view kLoginStatement = u"Select * from Login";
inline constexpr std::u16string_view kUserStatement = u"Select * from USER";
inline constexpr std::u16string_view kSwitchStatement = u"Select * from Switch";
inline constexpr std::u16string_view kConnectText = u";pwd=40731852";

// The columns the program uses; it relies on these names only, never on a key or a type.
inline constexpr std::u16string_view kNameColumn = u"用户名";       // Login and USER
inline constexpr std::u16string_view kPasswordColumn = u"密码";     // Login
inline constexpr std::u16string_view kTemplateColumn = u"指纹信息"; // USER
inline constexpr std::u16string_view kSwitchColumn = u"指纹开关";   // Switch

// The database comes first, so that the sets, which only keep a reference to it until they
// open, are destroyed before it.
struct ScannerStore {
    ScannerStore() = default;
    ScannerStore(const ScannerStore&) = delete;
    ScannerStore& operator=(const ScannerStore&) = delete;

    Database database;
    Recordset loginSet{database};       // the login dialog's, over kLoginStatement
    Recordset loginModifySet{database}; // the change dialog's, over kLoginStatement
    Recordset userSet{database};        // kUserStatement
    Recordset switchSet{database};      // kSwitchStatement
};

} // namespace kestrel
