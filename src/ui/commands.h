#pragma once
// The two command ids every dialog knows, which are also the results of its modal run and
// of a window message box, and the notifications a control sends its dialog.
namespace kestrel {

#if defined(IDOK) && defined(IDCANCEL)
// The Windows headers define both, with these same values.
static_assert(IDOK == 1 && IDCANCEL == 2);
#else
inline constexpr int IDOK = 1;     // OK: the default button, Enter
inline constexpr int IDCANCEL = 2; // Cancel: Esc, the title-bar close button
#endif

enum class Notification {
    Clicked,          // a push button or check box was clicked (by mouse or key)
    SelectionChanged, // the administrator selected a list item (also the one selected)
    TextChanged,      // an edit box's text changed (typed, pasted or set by the program)
};

} // namespace kestrel
