// The one statement form a record set runs (select_statement.h).
#include "db/select_statement.h"

#include "db/database_error.h"

namespace kestrel {

namespace {

bool isSpace(char16_t c) {
    return (c >= u'\t' && c <= u'\r') || c == u' ' || c == u'\u00A0' || c == u'\u1680' ||
           (c >= u'\u2000' && c <= u'\u200A') || c == u'\u2028' || c == u'\u2029' ||
           c == u'\u202F' || c == u'\u205F' || c == u'\u3000';
}

// Letters, digits and '_' of ASCII, and every other character outside ASCII that is not a
// blank (CJK table names are words too).
bool isWordChar(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    return !isSpace(c);
}

class Scanner {
  public:
    explicit Scanner(std::u16string_view text) : text_(text) {}

    // Skips blanks; true when at least one was skipped.
    bool spaces() {
        const std::size_t start = at_;
        while (at_ < text_.size() && isSpace(text_[at_]))
            ++at_;
        return at_ > start;
    }
    // The ASCII keyword (given in lower case) in any case.
    bool keyword(std::u16string_view lower) {
        if (text_.size() - at_ < lower.size())
            return false;
        for (std::size_t i = 0; i < lower.size(); ++i) {
            char16_t c = text_[at_ + i];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != lower[i])
                return false;
        }
        at_ += lower.size();
        return true;
    }
    bool character(char16_t c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    std::u16string_view word() {
        const std::size_t start = at_;
        while (at_ < text_.size() && isWordChar(text_[at_]))
            ++at_;
        return text_.substr(start, at_ - start);
    }
    bool atEnd() const { return at_ == text_.size(); }

  private:
    std::u16string_view text_;
    std::size_t at_ = 0;
};

} // namespace

// Matches "select * from <name>" with any spacing and case, the name made of letters, digits
// and '_' (CJK letters included), optionally followed by ';'. Other statements are refused:
// a dynaset needs one table to key by rowid.
std::u16string tableOfSelectAll(std::u16string_view statement) {
    Scanner scan(statement);
    scan.spaces();
    std::u16string_view table;
    const bool matches = scan.keyword(u"select") && scan.spaces() && scan.character(u'*') &&
                         scan.spaces() && scan.keyword(u"from") && scan.spaces() &&
                         !(table = scan.word()).empty() && (scan.spaces(), true) &&
                         (scan.character(u';'), scan.spaces(), scan.atEnd());
    if (!matches)
        throw DatabaseError(kBadStatement,
                            u"unsupported record-set statement: " + std::u16string(statement));
    return std::u16string(table);
}

} // namespace kestrel
