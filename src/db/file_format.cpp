// Telling a database file's format by its first bytes (file_format.h).
#include "db/file_format.h"

#include "db/database_error.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <system_error>

namespace kestrel {

namespace {

// "SQLite format 3" and its terminating zero.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
// A Jet or ACE file: a page-0 marker, then the engine's name; a version byte at 0x14.
constexpr std::array<std::uint8_t, 4> kAccessMarker{0x00, 0x01, 0x00, 0x00};
constexpr std::string_view kJetName{"Standard Jet DB\0", 16};
constexpr std::string_view kAceName{"Standard ACE DB\0", 16};
constexpr std::size_t kAccessNameOffset = 4;
constexpr std::size_t kAccessVersionOffset = 0x14;

bool holdsAt(std::span<const std::uint8_t> head, std::size_t offset, std::string_view text) {
    return head.size() >= offset + text.size() &&
           std::equal(text.begin(), text.end(), head.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

} // namespace

FileFormat fileFormatOf(std::span<const std::uint8_t> head) {
    if (holdsAt(head, 0, kSqliteMagic))
        return FileFormat::Sqlite;
    if (head.size() <= kAccessVersionOffset ||
        !std::equal(kAccessMarker.begin(), kAccessMarker.end(), head.begin()))
        return FileFormat::Unknown;
    const std::uint8_t version = head[kAccessVersionOffset];
    if (holdsAt(head, kAccessNameOffset, kJetName)) {
        if (version == 0)
            return FileFormat::Jet3;
        if (version == 1)
            return FileFormat::Jet4;
        return FileFormat::Unknown;
    }
    if (holdsAt(head, kAccessNameOffset, kAceName) && version >= 2)
        return FileFormat::Ace;
    return FileFormat::Unknown;
}

// A folder opens as a stream on some systems and reads nothing; it is refused by name first so
// that it is reported as a file that cannot be opened, like a missing one.
FileFormat readFileFormat(std::u16string_view path) {
    const std::filesystem::path file{std::u16string(path)};
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(file, error))
        throw DatabaseError(SQLITE_CANTOPEN, u"unable to open database file");
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw DatabaseError(SQLITE_CANTOPEN, u"unable to open database file");
    std::array<char, kFormatSignatureSize> bytes{};
    stream.read(bytes.data(), bytes.size());
    const auto got = static_cast<std::size_t>(stream.gcount());
    if (stream.bad())
        throw DatabaseError(SQLITE_IOERR, u"disk I/O error");
    std::array<std::uint8_t, kFormatSignatureSize> head{};
    std::transform(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(got), head.begin(),
                   [](char c) { return static_cast<std::uint8_t>(c); });
    return fileFormatOf(std::span<const std::uint8_t>(head.data(), got));
}

} // namespace kestrel
