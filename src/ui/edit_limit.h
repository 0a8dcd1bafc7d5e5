#pragma once
// The 50-character limit on every edit box, run on each change of the box's text. Typing a
// 51st character removes the last character of the text, wherever the caret was, and the
// caret stays where the typing put it; a long paste keeps its first 50 characters.
namespace kestrel {

class CDialog;

inline constexpr int kEditLimit = 50;

// Contract: id is an edit box of dialog's running window.
void LimitEditText(CDialog& dialog, int id);

} // namespace kestrel
