#pragma once
// Small pieces the store's tests share on every platform (the standard library only): a file's
// bytes read and written, the first page of a Jet or ACE file as far as the format check reads it,
// and the code of the DatabaseError an action raises.
#include "db/database_error.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace kestrel_test {

// Every byte of the file at path; empty when it cannot be read (a folder included).
inline std::string fileBytes(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces the file at path by bytes; false when it could not be written whole.
inline bool writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

// A Jet or ACE page 0: marker, engine name (16 bytes), zeros, the version byte at 0x14, then up
// to 2048 bytes of pad.
inline std::string accessHeader(const char* engine, char version, char pad = '\0') {
    std::string page(2048, pad);
    const std::string head = std::string("\x00\x01\x00\x00", 4) + std::string(engine, 16);
    page.replace(0, head.size(), head);
    for (std::size_t i = head.size(); i < 0x14; ++i)
        page[i] = '\0';
    page[0x14] = version;
    return page;
}

// The code of the DatabaseError action raises; 0 when it raises none.
template <typename Action> int raisedCode(Action&& action) {
    try {
        action();
    } catch (const kestrel::DatabaseError& error) {
        return error.code();
    }
    return 0;
}

} // namespace kestrel_test
