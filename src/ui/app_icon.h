#pragma once
// Icon 128, the program's icon: window icon (big and small), About box picture.
#include <QIcon>

namespace kestrel {

inline constexpr int kAppIconId = 128;

QIcon applicationIcon();

} // namespace kestrel
