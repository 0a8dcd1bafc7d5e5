#pragma once
// The connect text handed to Database::Open, in the scanner software's form: empty, or
// ";key=value;key=value..." (keys without regard to case, empty segments allowed).
#include <QString>

namespace kestrel {

struct ConnectText {
    QString password; // the value of "pwd", empty when absent
};

// Parses connect. DatabaseError when it is neither empty nor of the form above.
ConnectText parseConnectText(const QString& connect);

} // namespace kestrel
