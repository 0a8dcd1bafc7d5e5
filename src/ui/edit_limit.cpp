// The 50-character limit on every edit box, run on each change of the box's text (edit_limit.h).
#include "ui/edit_limit.h"

#include "ui/cdialog.h"

#include <algorithm>

namespace kestrel {

namespace {
bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
} // namespace

// Leaves at most kEditLimit UTF-16 units in the box. Reads at most 51 characters (a buffer of
// 52 with its terminator); with 50 or fewer there is nothing to do. Otherwise the text is cut
// after its 50th character, the selection of the edit that caused this change is kept and
// put back (clamped to the new end) and the caret scrolled into view. A cut that would split
// a surrogate pair drops the whole character instead of storing half of it. Replacing the
// text raises one more change, which finds at most 50 and stops.
void LimitEditText(CDialog& dialog, int id) {
    const std::u16string text = dialog.GetDlgItemText(id, kEditLimit + 2);
    if (text.size() <= static_cast<std::size_t>(kEditLimit))
        return;

    std::u16string cut = text.substr(0, kEditLimit);
    if (isHighSurrogate(cut.back()))
        cut.pop_back();

    EditSelection selection = dialog.GetEditSel(id);
    dialog.SetDlgItemText(id, cut);

    const int last = static_cast<int>(cut.size());
    selection.start = std::min(selection.start, last);
    selection.end = std::min(selection.end, last);
    dialog.SetEditSel(id, selection);
    dialog.ScrollEditCaret(id);
}

} // namespace kestrel
