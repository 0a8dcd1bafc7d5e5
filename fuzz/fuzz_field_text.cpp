// Field text of arbitrary SQLite values: a value is written by a raw connection into a
// database file, as other software would write it, and read back through the program's own
// store (Database, Recordset::GetFieldValue) and fieldText. Null reads as the empty text,
// integers as their decimal text, reals as a text that reads back as the same number, text
// exactly as stored (the characters of well-formed UTF-8 in a UTF-8 database, the code units
// of a UTF-16 one); only a BLOB raises ConversionError, and nothing crashes.
//
// Input: byte 0 picks the value's type (null, integer, real, UTF-8 text, UTF-16 text, BLOB),
// byte 1 the database's text encoding (UTF-8 or UTF-16); the rest is the value: 8 bytes of
// an integer or of a real's bit pattern, or the text's or BLOB's bytes as they are (invalid
// UTF-8 and lone surrogates included).
#include "db/conversion_error.h"
#include "db/database.h"
#include "db/database_error.h"
#include "db/field_text.h"
#include "db/recordset.h"
#include "db/utf8_text.h"
#include "fuzz_check.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

enum class Kind { Null, Integer, Real, Utf8, Utf16, Blob };

void execute(sqlite3* db, const char* sql) {
    FUZZ_CHECK(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK);
}

// A database file of one text encoding with one row of one column, a writer connection on it
// and the program's own Database object.
struct Store {
    Store(const std::string& file, const char* encoding) : path(file) {
        FUZZ_CHECK(sqlite3_open_v2(path.c_str(), &writer,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr) == SQLITE_OK);
        execute(writer, encoding);
        execute(writer, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"
                        "CREATE TABLE T(v); INSERT INTO T VALUES (NULL);");
        database.Open(kestrel::fromUtf8(path), false, false, u";pwd=40731852");
    }
    ~Store() {
        database.Close();
        sqlite3_close(writer);
        ::unlink(path.c_str());
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::string path;
    sqlite3* writer = nullptr;
    kestrel::Database database;
};

// The two stores in a temporary folder of their own, made at the first input and removed
// when the process ends.
struct Stores {
    Stores() {
        char name[] = "/tmp/kestrel-fuzz-XXXXXX";
        FUZZ_CHECK(::mkdtemp(name) != nullptr);
        folder = name;
        utf8 = std::make_unique<Store>(folder + "/utf8.db", "PRAGMA encoding='UTF-8'");
        utf16 = std::make_unique<Store>(folder + "/utf16.db", "PRAGMA encoding='UTF-16le'");
    }
    ~Stores() {
        utf8.reset();
        utf16.reset();
        ::rmdir(folder.c_str());
    }
    std::string folder;
    std::unique_ptr<Store> utf8;
    std::unique_ptr<Store> utf16;
};

Store& store(bool utf16) {
    static Stores stores;
    return utf16 ? *stores.utf16 : *stores.utf8;
}

// The characters of well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF), every
// one kept, a leading U+FEFF included; nothing for anything else.
std::optional<std::u16string> decodeUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::u16string text;
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        std::size_t extra = 0;
        unsigned low = 0x80, high = 0xBF;
        char32_t point = 0;
        if (c < 0x80) {
            text.push_back(char16_t(c));
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            point = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            point = c & 0x0F;
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            point = c & 0x07;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            return std::nullopt;
        }
        if (i + extra >= n)
            return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned t = s[i + k];
            if (t < (k == 1 ? low : 0x80) || t > (k == 1 ? high : 0xBF))
                return std::nullopt;
            point = (point << 6) | (t & 0x3F);
        }
        if (point >= 0x10000) {
            text.push_back(char16_t(0xD800 + ((point - 0x10000) >> 10)));
            text.push_back(char16_t(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            text.push_back(char16_t(point));
        }
        i += extra + 1;
    }
    return text;
}

// The column's type and, for text, the text as stored: the bytes of a UTF-8 database and the
// code units of a UTF-16 one, read without any conversion, and the engine's own UTF-16
// reading of it.
struct RawValue {
    int type = SQLITE_NULL;
    std::string storedBytes;    // UTF-8 database
    std::u16string storedUnits; // UTF-16 database
    std::u16string engineText;  // sqlite3_column_text16
};

RawValue readRaw(sqlite3* db, bool utf16) {
    sqlite3_stmt* statement = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(db, "SELECT v FROM T", -1, &statement, nullptr) == SQLITE_OK);
    FUZZ_CHECK(sqlite3_step(statement) == SQLITE_ROW);
    RawValue raw;
    raw.type = sqlite3_column_type(statement, 0);
    if (raw.type == SQLITE_TEXT) {
        if (!utf16) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            raw.storedBytes.assign(bytes,
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        }
        const auto* units = static_cast<const char16_t*>(sqlite3_column_text16(statement, 0));
        const int count = sqlite3_column_bytes16(statement, 0) / 2;
        raw.engineText.assign(units, static_cast<std::size_t>(count));
        if (utf16)
            raw.storedUnits = raw.engineText;
    }
    sqlite3_finalize(statement);
    return raw;
}

// The significant digits of a number's text: no sign, point or exponent, and no leading or
// trailing zeros ("-1.250e+03" -> "125").
std::string significantDigits(const std::string& number) {
    std::string digits;
    for (const char c : number.substr(0, number.find_first_of("eE"))) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return std::string();
    return digits.substr(first, digits.find_last_not_of('0') - first + 1);
}

std::int64_t integerFrom(const std::uint8_t* data, std::size_t size) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8 && i < size; ++i)
        bits |= std::uint64_t(data[i]) << (8 * i);
    return static_cast<std::int64_t>(bits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const Kind kind = static_cast<Kind>(data[0] % 6);
    const bool utf16 = data[1] % 2 == 1;
    Store& target = store(utf16);
    const std::uint8_t* value = data + 2;
    const std::size_t length = size - 2;

    sqlite3_stmt* update = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(target.writer, "UPDATE T SET v=?", -1, &update, nullptr) ==
               SQLITE_OK);
    const std::int64_t integer = integerFrom(value, length);
    double real = 0;
    std::memcpy(&real, &integer, sizeof real);
    switch (kind) {
    case Kind::Null:
        sqlite3_bind_null(update, 1);
        break;
    case Kind::Integer:
        sqlite3_bind_int64(update, 1, integer);
        break;
    case Kind::Real:
        sqlite3_bind_double(update, 1, real);
        break;
    case Kind::Utf8:
        sqlite3_bind_text(update, 1, reinterpret_cast<const char*>(value), static_cast<int>(length),
                          SQLITE_TRANSIENT);
        break;
    case Kind::Utf16:
        sqlite3_bind_text16(update, 1, value, static_cast<int>(length & ~std::size_t(1)),
                            SQLITE_TRANSIENT);
        break;
    case Kind::Blob:
        sqlite3_bind_blob(update, 1, value, static_cast<int>(length), SQLITE_TRANSIENT);
        break;
    }
    FUZZ_CHECK(sqlite3_step(update) == SQLITE_DONE);
    sqlite3_finalize(update);
    const RawValue raw = readRaw(target.writer, utf16);

    kestrel::Recordset set(target.database);
    std::u16string text;
    bool refused = false;
    try {
        set.Open(kestrel::Recordset::dbOpenDynaset, u"Select * from T", 0);
        FUZZ_CHECK(!set.IsBOF() && !set.IsEOF());
        const kestrel::FieldValue field = set.GetFieldValue(u"v");
        try {
            text = kestrel::fieldText(field);
        } catch (const kestrel::ConversionError& error) {
            FUZZ_CHECK(error.code() == kestrel::kTypeMismatchCode);
            FUZZ_CHECK(!error.message().empty());
            refused = true;
        }
        // The shorthand the handlers use agrees.
        try {
            const std::u16string again = kestrel::readFieldText(set, u"v");
            FUZZ_CHECK(!refused && again == text);
        } catch (const kestrel::ConversionError&) {
            FUZZ_CHECK(refused);
        }
        set.Close();
    } catch (const kestrel::DatabaseError& error) {
        std::fprintf(stderr, "store error %d: %s\n", error.code(),
                     kestrel::toUtf8(error.description()).c_str());
        FUZZ_CHECK(false);
    }

    FUZZ_CHECK(refused == (raw.type == SQLITE_BLOB));
    switch (raw.type) {
    case SQLITE_NULL:
        // A NaN is stored as null.
        FUZZ_CHECK(kind == Kind::Null || (kind == Kind::Real && std::isnan(real)));
        FUZZ_CHECK(text.empty());
        break;
    case SQLITE_INTEGER: {
        FUZZ_CHECK(kind == Kind::Integer);
        FUZZ_CHECK(text == kestrel::fromAscii(std::to_string(integer)));
        break;
    }
    case SQLITE_FLOAT: {
        FUZZ_CHECK(kind == Kind::Real);
        if (std::isinf(real)) {
            FUZZ_CHECK(text == (real > 0 ? u"inf" : u"-inf"));
            break;
        }
        // Reads back as the same number, with the fewest significant digits that do.
        std::string ascii;
        for (const char16_t c : text) {
            FUZZ_CHECK(c < 0x80);
            ascii.push_back(static_cast<char>(c));
        }
        double back = 0;
        const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), back);
        FUZZ_CHECK(error == std::errc() && end == ascii.data() + ascii.size());
        FUZZ_CHECK(back == real); // -0 and 0 are the same number
        char shortest[64];
        // The shortest digits that read back as the number, as the scientific form shows them.
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, real,
                                           std::chars_format::scientific);
        FUZZ_CHECK(significantDigits(ascii) ==
                   significantDigits(std::string(shortest, written.ptr)));
        break;
    }
    case SQLITE_TEXT:
        FUZZ_CHECK(kind == Kind::Utf8 || kind == Kind::Utf16);
        if (utf16) {
            // Exactly the stored code units, lone surrogates and a leading U+FEFF included.
            FUZZ_CHECK(text == raw.storedUnits);
        } else if (const std::optional<std::u16string> stored = decodeUtf8(raw.storedBytes)) {
            // Exactly the stored characters.
            FUZZ_CHECK(text == *stored);
        } else {
            // Stored bytes that are not UTF-8 have no exact text; the engine's reading will do.
            FUZZ_CHECK(text == raw.engineText);
        }
        break;
    case SQLITE_BLOB:
        FUZZ_CHECK(kind == Kind::Blob);
        break;
    default:
        FUZZ_CHECK(false);
    }
    return 0;
}
