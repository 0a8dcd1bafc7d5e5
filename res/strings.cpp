// The program's string table.
#include "ui/strings.h"

namespace kestrel {

std::u16string loadString(int id) {
    switch (id) {
    case kAboutMenuString:
        return u"关于 Kestrel(&A)...";
    default:
        return {};
    }
}

} // namespace kestrel
