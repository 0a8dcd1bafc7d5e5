#pragma once
// Raised when a column value has no text form (raw bytes). Carries a failure code in the
// platform's 32-bit error-code style; message() gives the text the administrator is shown.
#include <cstdint>
#include <exception>
#include <string>

namespace kestrel {

// The code for "a value of this type cannot become text".
inline constexpr std::uint32_t kTypeMismatchCode = 0x80020005u;
// The code for "memory ran out while converting".
inline constexpr std::uint32_t kOutOfMemoryCode = 0x8007000Eu;

// The message for a failure code: the platform's text where it has one, otherwise
// "IDispatch error #%d" for 0x80040201..0x8004FFFF (low 16 bits less 0x200) and
// "Unknown error 0x%0lX" for every other code.
std::u16string conversionMessage(std::uint32_t code);

class ConversionError : public std::exception {
  public:
    explicit ConversionError(std::uint32_t code) : code_(code) {}
    std::uint32_t code() const noexcept { return code_; }
    std::u16string message() const { return conversionMessage(code_); }
    const char* what() const noexcept override { return "field value has no text form"; }

  private:
    std::uint32_t code_;
};

} // namespace kestrel
