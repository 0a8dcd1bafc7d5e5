#pragma once
// Table Login as a test of the administrator dialogs sets it up, through the folder's second
// connection.
#include "scanner_folder.h"

#include <vector>

namespace kestrel::test {

// Replaces every Login row by these {name, password} rows, in order (std::monostate for null).
inline void setLoginRows(ScannerFolder& folder, const std::vector<Row>& rows) {
    folder.exec("DELETE FROM Login");
    for (const Row& row : rows)
        folder.exec("INSERT INTO Login(用户名, 密码) VALUES (?, ?)", row);
}

} // namespace kestrel::test
