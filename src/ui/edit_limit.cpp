#include "ui/edit_limit.h"

#include <QLineEdit>
#include <algorithm>

namespace kestrel {

// Contract: box is a live edit box. Leaves at most kEditLimit UTF-16 units in it. A cut that
// would split a surrogate pair drops the whole character instead of storing half of it.
void LimitEditText(QLineEdit* box) {
    const QString text = box->text();
    if (text.size() <= kEditLimit)
        return;

    QString cut = text.left(kEditLimit);
    if (cut.back().isHighSurrogate())
        cut.chop(1);

    // The selection after the edit that caused this change, before anything is replaced.
    int start = box->cursorPosition();
    int end = start;
    if (box->hasSelectedText()) {
        start = box->selectionStart();
        end = start + static_cast<int>(box->selectedText().size());
    }

    // Replacing the text raises one more change, which finds at most 50 and stops.
    box->setText(cut);

    const int last = static_cast<int>(cut.size());
    start = std::min(start, last);
    end = std::min(end, last);
    if (start == end)
        box->setCursorPosition(start);
    else
        box->setSelection(start, end - start);
}

} // namespace kestrel
