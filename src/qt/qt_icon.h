#pragma once
// Icon 128 as Qt loads it from the program's resources.
#include <QIcon>

namespace kestrel {

QIcon applicationIcon();

} // namespace kestrel
