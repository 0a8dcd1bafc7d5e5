// Where a minimised dialog draws its icon (iconic_paint.h).
#include "win32/iconic_paint.h"

namespace kestrel {

POINT iconicIconPosition(SIZE client, SIZE icon) {
    return POINT{(client.cx - icon.cx + 1) / 2, (client.cy - icon.cy + 1) / 2};
}

} // namespace kestrel
