#pragma once
// What the administrator reads when the store fails: a Chinese sentence saying what is wrong
// and what to do, chosen by the engine's result code (or the store's own kind of failure),
// followed by the code's name and the engine's own text for whoever diagnoses the fault:
// "数据库文件已被其他程序锁定，请稍后再试。(SQLITE_BUSY: database is locked)".
#include <string>
#include <string_view>

namespace kestrel {

// The Chinese sentence for a result code: an extended engine code counts by its primary code;
// SQLITE_ERROR is told apart by the engine's text (a missing table or column); codes the
// program does not expect get a general sentence.
std::u16string_view storeFailureSentence(int code, std::u16string_view engineText);

// The name of a result code ("SQLITE_BUSY", "SQLITE_IOERR_WRITE" is named by its primary
// "SQLITE_IOERR"); the store's own kinds have none (empty).
std::u16string_view storeFailureCodeName(int code);

// The whole description: the sentence, then "(<name>: <engine text>)" or, for the store's own
// kinds, "(<engine text>)"; an empty engine text gives the sentence alone. A codeName given
// stands for the code's own name (an engine with codes of its own, such as ODBC's SQLSTATE).
std::u16string describeStoreFailure(int code, std::u16string_view engineText,
                                    std::u16string_view codeName = {});

} // namespace kestrel
