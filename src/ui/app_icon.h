#pragma once
// Icon 128, the program's icon: window icon (big and small), About box picture. Each window
// system loads it from its own resources.
namespace kestrel {

inline constexpr int kAppIconId = 128;

} // namespace kestrel
