#pragma once
// The connect text handed to Database::Open: empty, or ";key=value;key=value..." (keys without
// regard to case, empty segments allowed). The program passes ";pwd=40731852".
#include <string>
#include <string_view>

namespace kestrel {

struct ConnectText {
    std::u16string password; // the value of "pwd", empty when absent
};

// Parses connect. DatabaseError when it is neither empty nor of the form above.
ConnectText parseConnectText(std::u16string_view connect);

} // namespace kestrel
