#pragma once
// The one exception type every failure of the store becomes. It carries a result code (the
// engine's extended result code, or one of the store's own kinds below), the engine's own text,
// and the description the dialogs show to the administrator: a Chinese sentence for the code
// with the code's name and the engine's text after it (db/error_descriptions.h).
#include <exception>
#include <string>
#include <string_view>

namespace kestrel {

// The store's own failures, which the engine knows nothing of; negative so that they never
// meet an engine result code.
enum StoreErrorCode : int {
    kNoCurrentRow = -1,       // a read or write without a current row
    kRowDeleted = -2,         // the current row was deleted by another program
    kStoreMisuse = -3,        // the store used against its contract (already open, ...)
    kBadStatement = -4,       // a record-set statement other than "Select * from <table>"
    kBadConnectText = -5,     // a connect text that is not ";key=value..."
    kFormatNotSupported = -6, // a database format no engine of this build opens
    kRowChanged = -7,         // a positioned change found its row changed or gone underneath
    kMissingSchema = -8,      // a table or column missing (engines without SQLite's codes)
    kDriverMissing = -9,      // no installed ODBC driver opens the file's format
    kWrongPassword = -10,     // the file's password was refused
    kFileInUse = -11,         // opened exclusively elsewhere, or no right to the file or folder
};

// What the administrator is shown for a failure that has no description of its own.
inline constexpr std::u16string_view kInternalErrorText = u"内部应用程序出错。";

class DatabaseError : public std::exception {
  public:
    // An empty engine text gives an empty description (the dispatch then shows its own). An
    // engine whose own codes are not the store's (ODBC's SQLSTATE) gives as code the store code
    // whose sentence fits and as codeName what the description names instead of that code's.
    DatabaseError(int code, std::u16string engineText, std::u16string_view codeName = {});
    int code() const noexcept { return code_; }
    const std::u16string& engineText() const noexcept { return engineText_; }
    const std::u16string& description() const noexcept { return description_; }
    // The description, or kInternalErrorText when there is none: what a box shows.
    std::u16string_view shownText() const noexcept {
        return description_.empty() ? kInternalErrorText : std::u16string_view(description_);
    }
    const char* what() const noexcept override { return utf8_.c_str(); }

  private:
    int code_;
    std::u16string engineText_;
    std::u16string description_;
    std::string utf8_;
};

} // namespace kestrel
