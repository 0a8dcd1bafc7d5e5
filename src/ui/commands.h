#pragma once
// The two command ids every dialog knows, which are also the results of its modal run and
// of a window message box.
namespace kestrel {

inline constexpr int IDOK = 1;     // OK: the default button, Enter
inline constexpr int IDCANCEL = 2; // Cancel: Esc, the title-bar close button

} // namespace kestrel
