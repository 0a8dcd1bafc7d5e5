// The template-text decoder on arbitrary text: it never crashes, accepts exactly the texts
// that some 512-byte template encodes to, gives that template back, and its re-encoding is
// the text unchanged.
//
// Input: the first byte picks how the rest becomes text: 0 as UTF-8 (invalid sequences
// included), 1 as raw UTF-16 code units (lone surrogates included), 2 as a template (512
// bytes, zero-padded) encoded and then edited by the remaining bytes, three at a time
// (position high, position low, new character), so that nearly well-formed texts come up
// often.
#include "db/template_text.h"
#include "db/utf8_text.h"
#include "fuzz_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

using kestrel::TemplateBytes;

namespace {

// The well-formed texts, defined as the image of the encoding: the pair of characters each
// byte value becomes, and for each pair the byte it stands for (-1: no byte gives it).
struct Pairs {
    std::array<int, 128 * 128> byteOfPair{};
    Pairs() {
        byteOfPair.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const int first = '0' + b / 10;
            const int second = '0' + b % 10;
            byteOfPair[static_cast<std::size_t>(first * 128 + second)] = b;
        }
    }
    int byteFor(char16_t first, char16_t second) const {
        if (first >= 128 || second >= 128)
            return -1;
        return byteOfPair[static_cast<std::size_t>(first * 128 + second)];
    }
};

const Pairs& pairs() {
    static const Pairs table;
    return table;
}

// The template a text stands for under the definition above, or nothing.
std::optional<TemplateBytes> expectedTemplate(std::u16string_view text) {
    TemplateBytes bytes{};
    if (text.size() != 2 * bytes.size())
        return std::nullopt;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int b = pairs().byteFor(text[2 * i], text[2 * i + 1]);
        if (b < 0)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(b);
    }
    return bytes;
}

std::u16string textFrom(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return std::u16string();
    const std::uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0)
        return kestrel::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    if (mode == 1) {
        std::u16string text;
        for (std::size_t i = 0; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        return text;
    }
    TemplateBytes templ{};
    const std::size_t used = size < templ.size() ? size : templ.size();
    std::memcpy(templ.data(), data, used);
    std::u16string text = kestrel::templateColumnText(templ);
    for (std::size_t i = used; i + 2 < size; i += 3) {
        const std::size_t at =
            static_cast<std::size_t>((data[i] << 8) | data[i + 1]) % (text.size() + 1);
        if (at == text.size())
            text.push_back(char16_t(data[i + 2]));
        else
            text[at] = char16_t(data[i + 2]);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = textFrom(data, size);
    const std::optional<TemplateBytes> decoded = kestrel::decodeTemplateText(text);
    const std::optional<TemplateBytes> expected = expectedTemplate(text);

    FUZZ_CHECK(decoded.has_value() == expected.has_value());
    if (!decoded)
        return 0;
    FUZZ_CHECK(*decoded == *expected);
    FUZZ_CHECK(kestrel::templateColumnText(*decoded) == text);
    char raw[kestrel::kTemplateTextLength];
    kestrel::EncodeTemplateText(raw, decoded->data());
    std::u16string latin;
    for (const char c : raw)
        latin.push_back(static_cast<unsigned char>(c));
    FUZZ_CHECK(latin == text);
    return 0;
}
