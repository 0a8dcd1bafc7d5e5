#pragma once
// The Jet suite's engine: Windows' own Access driver on fresh Jet4 files with the scanner's
// database password, opened by the product's own opener.
#include <string_view>

namespace kestrel::contract {

// The database password of the suite's files, as the program's connect text carries it.
inline constexpr std::u16string_view kJetPassword = u"40731852";

} // namespace kestrel::contract
