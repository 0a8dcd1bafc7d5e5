// Icon 128 as Qt loads it from the program's resources (qt_icon.h).
#include "qt/qt_icon.h"

namespace kestrel {

QIcon applicationIcon() {
    static const QIcon icon(QStringLiteral(":/kestrel/kestrel.png"));
    return icon;
}

} // namespace kestrel
