#pragma once
// The sample database: the file the scanner's software would bring, made for trying the
// program and for tests. The program itself never creates a file, table or column.
#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrel {

// The administrator row the sample database is written with.
inline constexpr std::u16string_view kSampleUserName = u"admin";
inline constexpr std::u16string_view kSamplePassword = u"123456";

// Writes a new database at path: tables Login(用户名, 密码), USER(用户名, 指纹信息) and
// Switch(指纹开关), all TEXT; one Login row with the sample user name and password; the
// Switch row "open"; USER empty. Creates the parent folders. Refuses to overwrite anything
// that exists at path. On failure returns false, sets *error (when given) and leaves no
// file behind.
bool writeSampleDatabase(std::u16string_view path, std::u16string* error);

// Appends one USER row per name to the database at path, each with a template text of 1024
// "0" characters, through the program's own store. DatabaseError when the store fails.
void addSampleUsers(std::u16string_view path, std::initializer_list<std::u16string_view> names);

} // namespace kestrel
