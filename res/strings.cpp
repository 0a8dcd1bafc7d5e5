// The program's string table.
#include "ui/strings.h"

namespace kestrel {

QString loadString(int id) {
    switch (id) {
    case kAboutMenuString:
        return QStringLiteral("关于 Kestrel(&A)...");
    default:
        return {};
    }
}

} // namespace kestrel
