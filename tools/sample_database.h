#pragma once
// The sample database: the file the scanner's software would bring, made for trying the
// program and for tests. The program itself never creates a file, table or column.
#include <QString>

namespace kestrel {

// The administrator row the sample database is written with.
inline constexpr const char* kSampleUserName = "admin";
inline constexpr const char* kSamplePassword = "123456";

// Writes a new database at path: tables Login(用户名, 密码), USER(用户名, 指纹信息) and
// Switch(指纹开关), all TEXT; one Login row with the sample user name and password; the
// Switch row "open"; USER empty. Creates the parent folders. Refuses to overwrite anything
// that exists at path. On failure returns false, sets *error (when given) and leaves no
// file behind.
bool writeSampleDatabase(const QString& path, QString* error);

} // namespace kestrel
