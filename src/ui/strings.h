#pragma once
// The program's string table (res/strings.cpp).
#include <string>

namespace kestrel {

inline constexpr int kAboutMenuString = 101;

// The string with that id; the empty text when there is none.
std::u16string loadString(int id);

} // namespace kestrel
