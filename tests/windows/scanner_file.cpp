// A database file as the scanner's software left it (scanner_file.h).
#include "scanner_file.h"

#include "db/field_text.h"
#include "db/utf8_text.h"

namespace kestrel_test {

// The program's own conversions, so the tests read text exactly as the store does.
std::string utf8(std::u16string_view text) {
    return kestrel::toUtf8(text);
}

std::u16string utf16(std::string_view text) {
    return kestrel::fromUtf8(text);
}

ScannerFile::ScannerFile(Users users) {
    if (users == Users::None)
        return;
    folder_.exec("BEGIN");
    for (const UserRow& row : originalUsers())
        folder_.exec("INSERT INTO USER(用户名, 指纹信息) VALUES (?, ?)",
                     {row.name, row.templateText});
    folder_.exec("COMMIT");
}

std::vector<std::vector<std::string>> ScannerFile::rows(const char* sql) const {
    std::vector<std::vector<std::string>> out;
    for (const kestrel::test::Row& row : folder_.rows(sql)) {
        std::vector<std::string> texts;
        for (const kestrel::FieldValue& value : row)
            texts.push_back(kestrel::isNull(value) ? "null" : utf8(kestrel::fieldText(value)));
        out.push_back(texts);
    }
    return out;
}

} // namespace kestrel_test
