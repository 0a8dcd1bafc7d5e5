#pragma once
// Small pieces the store's tests share on every platform (the standard library only): a file's
// bytes, the first page of a Jet or ACE file as far as the format check reads it, and the code
// of the DatabaseError an action raises.
#include "db/database_error.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kestrel_test {

// Every byte of the file at path; empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
