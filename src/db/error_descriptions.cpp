// What the administrator reads when the store fails (error_descriptions.h).
#include "db/error_descriptions.h"

#include "db/database_error.h"

#include <sqlite3.h>

namespace kestrel {

namespace {

// One row of the table: the code it matches, the name shown before the engine text (empty for the
// store's own kinds), and the sentence.
struct Description {
    int code; // a primary engine code or one of the store's own kinds
    std::u16string_view name;
    std::u16string_view sentence;
};

// One line per failure the program can meet.
constexpr Description kDescriptions[] = {
    {SQLITE_BUSY, u"SQLITE_BUSY", u"数据库文件已被其他程序锁定，请稍后再试。"},
    {SQLITE_LOCKED, u"SQLITE_LOCKED", u"数据库文件已被其他程序锁定，请稍后再试。"},
    {SQLITE_READONLY, u"SQLITE_READONLY",
     u"数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"},
    {SQLITE_PERM, u"SQLITE_PERM", u"没有访问数据库文件的权限，请检查文件及其所在文件夹的权限。"},
    {SQLITE_CANTOPEN, u"SQLITE_CANTOPEN", u"无法打开数据库文件：文件不存在或无法访问。"},
    {SQLITE_FULL, u"SQLITE_FULL", u"磁盘已满，无法写入数据库文件，请释放磁盘空间后再试。"},
    {SQLITE_IOERR, u"SQLITE_IOERR", u"读写数据库文件时发生输入/输出错误，请检查磁盘后再试。"},
    {SQLITE_NOTADB, u"SQLITE_NOTADB", u"数据库文件已损坏或不是有效的数据库文件。"},
    {SQLITE_CORRUPT, u"SQLITE_CORRUPT", u"数据库文件已损坏或不是有效的数据库文件。"},
    {SQLITE_NOMEM, u"SQLITE_NOMEM", u"内存不足，无法完成数据库操作。"},
    {SQLITE_CONSTRAINT, u"SQLITE_CONSTRAINT", u"数据库拒绝了这次修改（违反了表的约束）。"},
    {SQLITE_INTERRUPT, u"SQLITE_INTERRUPT", u"数据库操作被中断，请再试一次。"},
    {SQLITE_ERROR, u"SQLITE_ERROR", u"数据库操作失败。"},
    {kNoCurrentRow, u"", u"没有当前记录：列表与数据库不一致，请重新打开程序。"},
    {kRowDeleted, u"", u"该记录已被其他程序删除。"},
    {kRowChanged, u"", u"该记录已被其他程序修改或删除，未做任何更改，请重新打开程序后再试。"},
    {kMissingSchema, u"", u"数据库中缺少程序所需的表或列，请联系扫描仪厂商。"},
    {kDriverMissing, u"",
     u"未找到打开该数据库文件所需的 ODBC 驱动程序（Microsoft Access Driver "
     u"(*.mdb)），请安装后再试。"},
    {kWrongPassword, u"", u"数据库密码不正确，无法打开数据库文件。"},
    {kFileInUse, u"",
     u"无法打开数据库文件：它已被其他程序独占打开，或当前用户没有对文件及其所在文件夹的读写权限"
     u"（打开时需要在该文件夹中创建 .ldb 锁定文件）。"},
    {kFormatNotSupported, u"",
     u"数据库文件是 Jet/ACE (.mdb) 格式，只有 Windows 版的本程序才能打开它。"},
};

// The sentence for any code the table does not list.
constexpr std::u16string_view kGeneral = u"数据库操作失败。";

const Description* find(int code) {
    // A positive engine code is reduced to its low byte, its primary code: SQLITE_IOERR_WRITE,
    // 778, becomes 10, SQLITE_IOERR. The store's negative kinds are looked up unchanged, and zero
    // matches nothing.
    const int primary = code > 0 ? (code & 0xFF) : code;
    for (const Description& d : kDescriptions) {
        if (d.code == primary)
            return &d;
    }
    return nullptr;
}

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
    // substr stops at the text's end, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::u16string_view storeFailureSentence(int code, std::u16string_view engineText) {
    // Only the exact code SQLITE_ERROR with an engine text starting "no such table" or "no such
    // column" gets the missing-schema sentence; every other text keeps the plain SQLITE_ERROR
    // sentence.
    if (code == SQLITE_ERROR &&
        (startsWith(engineText, u"no such table") || startsWith(engineText, u"no such column")))
        return find(kMissingSchema)->sentence;
    const Description* found = find(code);
    return found ? found->sentence : kGeneral;
}

std::u16string_view storeFailureCodeName(int code) {
    const Description* found = find(code);
    // The store's own kinds are listed with an empty name, so they yield empty, as unknown codes
    // do.
    return found ? found->name : std::u16string_view();
}

std::u16string describeStoreFailure(int code, std::u16string_view engineText,
                                    std::u16string_view codeName) {
    std::u16string text(storeFailureSentence(code, engineText));
    // Without engine text no parentheses are added, not even the code's name.
    if (engineText.empty())
        return text;
    // A caller's codeName takes the place of the table's name; when both are empty the parentheses
    // hold the engine text alone, so kRowDeleted with text "x" gives its sentence followed by
    // "(x)".
    const std::u16string_view name = codeName.empty() ? storeFailureCodeName(code) : codeName;
    text += u'(';
    if (!name.empty()) {
        text += name;
        text += u": ";
    }
    text += engineText;
    text += u')';
    return text;
}

} // namespace kestrel
