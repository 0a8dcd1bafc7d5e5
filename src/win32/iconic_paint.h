#pragma once
// Where a minimised dialog draws its icon: centred in its client area, with the +1 rounding of
// the integer halves, x = (width - icon width + 1) / 2 and likewise y.
#include <windows.h>

namespace kestrel {

POINT iconicIconPosition(SIZE client, SIZE icon);

} // namespace kestrel
