// The tables and user controls as the main window's handler tests see them (user_rows.h).
#include "user_rows.h"

#include "users/main_window.h"

#include <string>

namespace kestrel::test {

// Each text becomes one value of the row, in the same order, by the row's range constructor.
Row textRow(const std::vector<std::u16string>& texts) {
    return Row(texts.begin(), texts.end());
}

void insertUsers(ScannerFolder& folder, const Row& names) {
    // All inserts share one transaction: if any insert throws, the ROLLBACK drops the rows already
    // added and the error is thrown on, so the table keeps only what it held before.
    folder.exec("BEGIN");
    try {
        int n = 0;
        for (const FieldValue& name : names) {
            // The counter gives the first name "template 0", the second "template 1", and so on;
            // the text is ASCII, so widening each char to a UTF-16 unit keeps it.
            const std::string text = "template " + std::to_string(n++);
            folder.exec("INSERT INTO USER(用户名, 指纹信息) VALUES (?, ?)",
                        {name, std::u16string(text.begin(), text.end())});
        }
    } catch (...) {
        folder.exec("ROLLBACK");
        throw;
    }
    folder.exec("COMMIT");
}

void insertUsers(ScannerFolder& folder, const std::vector<std::u16string>& names) {
    insertUsers(folder, textRow(names));
}

void setSwitchRows(ScannerFolder& folder, const Row& values) {
    // Deleting first leaves exactly the given values; an empty row leaves the table with no Switch
    // row at all.
    folder.exec("DELETE FROM Switch");
    for (const FieldValue& value : values)
        folder.exec("INSERT INTO Switch(指纹开关) VALUES (?)", {value});
}

Row switchRows(ScannerFolder& folder) {
    Row values;
    for (const Row& row : folder.rows("SELECT 指纹开关 FROM Switch ORDER BY rowid"))
        values.push_back(row.at(0));
    return values;
}

std::vector<std::u16string> storedNames(ScannerFolder& folder) {
    std::vector<std::u16string> names;
    for (const Row& row : folder.rows("SELECT 用户名 FROM USER ORDER BY rowid")) {
        const FieldValue& value = row.at(0);
        // Bytes are checked before text; any other value, such as null, becomes the empty text.
        if (std::holds_alternative<FieldBytes>(value))
            names.push_back(kBlobMark);
        else if (const auto* text = std::get_if<std::u16string>(&value))
            names.push_back(*text);
        else
            names.emplace_back();
    }
    return names;
}

std::vector<bool> userControlsEnabled(const FakeDialogHost& window) {
    std::vector<bool> enabled;
    // The six flags come in this fixed order, which is the order the tests' expected lists use.
    for (int id : {CKestrelDlg::AddButton, CKestrelDlg::DeleteButton, CKestrelDlg::DeleteAllButton,
                   CKestrelDlg::UserList, CKestrelDlg::NameLabel, CKestrelDlg::NameBox})
        enabled.push_back(window.isEnabled(id));
    return enabled;
}

} // namespace kestrel::test
